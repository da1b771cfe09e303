#include "orders/OrdersInstall.h"

#include "ui/ScreenDirectory.h"

void installOrders()
{
}
