/*
 * Answers requests over a real loopback socket and records each one for the test to inspect. The
 * constructor listens on a port that the system picks, and url() builds addresses with it. Bytes
 * of a connection gather in a buffer of its own until head and body are complete; then the request
 * is parsed, recorded and passed to the handler. All of this runs in the event loop of the
 * server's thread, so a test has to let that loop run and needs no lock.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the in-process network tests. Each request is
// answered by the handler, which returns the raw bytes to send; the connection then closes.

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

struct LocalRequest
{
	QByteArray method;
	QByteArray path;
	QList<QPair<QByteArray, QByteArray>> headers;
	QByteArray body;

	QByteArray header(const QByteArray& name) const
	{
		// The first match wins. A missing header gives an empty array, just like a header without
		// a value.
		for (const auto& h : headers)
			if (h.first.compare(name, Qt::CaseInsensitive) == 0)
				return h.second;
		return QByteArray();
	}
};

class LocalHttpServer : public QObject
{
public:
	using Handler = std::function<QByteArray(const LocalRequest&)>;

	explicit LocalHttpServer(Handler handler) : m_handler(std::move(handler))
	{
		m_server.listen(QHostAddress::LocalHost, 0);
		QObject::connect(&m_server, &QTcpServer::newConnection, this, [this]() {
			while (QTcpSocket* socket = m_server.nextPendingConnection())
			{
				auto* buffer = new QByteArray();
				QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
					buffer->append(socket->readAll());
					const qsizetype end = buffer->indexOf("\r\n\r\n");
					// The head can arrive in several pieces; until its closing empty line is
					// there, wait for the next readyRead.
					if (end < 0)
						return;
					LocalRequest request;
					const QList<QByteArray> lines = buffer->left(end).split('\n');
					const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
					request.method = first.value(0);
					request.path = first.value(1);
					qsizetype length = 0;
					for (qsizetype i = 1; i < lines.size(); ++i)
					{
						const qsizetype colon = lines[i].indexOf(':');
						if (colon < 0)
							continue;
						const QByteArray name = lines[i].left(colon).trimmed();
						const QByteArray value = lines[i].mid(colon + 1).trimmed();
						request.headers.append({name, value});
						if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
							length = value.toLongLong();
					}
					// The 4 is the length of that empty line: with end at 100 and a body of 5, 109
					// bytes are needed.
					if (buffer->size() < end + 4 + length)
						return;
					request.body = buffer->mid(end + 4, length);
					requests.append(request);
					socket->write(m_handler(request));
					if (!keepOpen)
						socket->disconnectFromHost();
					buffer->clear();
				});
				QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer]() {
					delete buffer;
					// Deleted later because the socket is still emitting this signal.
					socket->deleteLater();
				});
			}
		});
	}

	QString url(const QString& path) const
	{
		return QString("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
	}

	static QByteArray Response(int status, const QByteArray& body, const QByteArray& type = "application/octet-stream")
	{
		return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: " + type + "\r\nContent-Length: " +
			QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
	}

	QList<LocalRequest> requests;
	// Leaves connections open after the answer (a transfer that stalls).
	bool keepOpen = false;

private:
	QTcpServer m_server;
	Handler m_handler;
};
