#pragma once

// Fills the screen directory's order slots.
void installOrders();
