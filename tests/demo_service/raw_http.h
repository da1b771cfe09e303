#pragma once

// Bytes exactly as written, over a plain loopback connection: for requests
// the app's client would never send (broken encodings, huge heads, bodies
// bigger than they may be, connections left idle).

#include <QByteArray>
#include <QTcpSocket>

namespace rawhttp {

struct Answer {
    int status = 0; // 0: no answer came
    QByteArray head, body;
    bool closed = false; // the service closed the connection after it (waited for when it says so)
};

// Reads one answer: its head, then its Content-Length of body, or up to the
// close. Waits for each arrival however long it takes (the service may be
// busy on a loaded machine): the test run's own limit is the only one.
inline Answer readAnswer(QTcpSocket& socket)
{
    Answer answer;
    QByteArray bytes;
    qsizetype headEnd = -1;
    qint64 length = -1;
    for (;;) {
        bytes += socket.readAll();
        if (headEnd < 0 && (headEnd = bytes.indexOf("\r\n\r\n")) >= 0) {
            answer.head = bytes.left(headEnd);
            answer.status = answer.head.mid(9, 3).toInt();
            for (const QByteArray& line : answer.head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
        }
        if (headEnd >= 0 && length >= 0 && bytes.size() - headEnd - 4 >= length)
            break;
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        if (!socket.waitForReadyRead(-1) && socket.bytesAvailable() == 0) {
            if (socket.state() != QAbstractSocket::ConnectedState)
                continue; // read what came before the close, then stop
            break;
        }
    }
    if (headEnd >= 0)
        answer.body = bytes.mid(headEnd + 4, length >= 0 ? length : -1);
    // An answer that says it closes the connection: wait for the close.
    if (answer.head.toLower().contains("\r\nconnection: close") && socket.state() == QAbstractSocket::ConnectedState)
        socket.waitForDisconnected(-1);
    answer.closed = socket.state() != QAbstractSocket::ConnectedState;
    return answer;
}

// One request on a connection of its own.
inline Answer exchange(quint16 port, const QByteArray& request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(-1))
        return {};
    socket.write(request);
    socket.waitForBytesWritten(-1);
    return readAnswer(socket);
}

inline QByteArray get(const QByteArray& target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

} // namespace rawhttp
