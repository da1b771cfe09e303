#pragma once

// Fills the screen directory's fashion content slots.
void installContent();
