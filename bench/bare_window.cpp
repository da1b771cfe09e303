// The yardstick of the cold-start benchmark: a bare Qt program that opens a
// window and paints one frame, then says so and quits.

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

#include <cstdio>

namespace {

class OneFrame : public QRasterWindow {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
        painter.drawText(QPointF(20, 40), QStringLiteral("搭配"));
        painter.end();
        std::puts("first-frame");
        std::fflush(stdout);
        QCoreApplication::quit();
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    OneFrame window;
    window.resize(375, 667);
    window.show();
    return app.exec();
}
