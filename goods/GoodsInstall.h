#pragma once

// Fills the screen directory's goods slots.
void installGoods();
