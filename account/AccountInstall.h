#pragma once

// Fills the screen directory's slots of the account screens and forgets a
// password that an earlier version of the app left in the settings.
void installAccount();
