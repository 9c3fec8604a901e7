#pragma once

// Runs the Python stand-in web service of tests/Fixtures over a private folder: canned answers go
// into its answers.json, and every request it received can be read back whole.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include "ShowroomTestSupport.h"

struct StandInRequest
{
	QString method;
	QString path;
	QJsonArray headers;
	QByteArray body;

	// The header's value, or a null text when the request did not carry it.
	QString header(const QString& name) const
	{
		for (const QJsonValue& pair : headers)
			if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0)
				return pair.toArray().at(1).toString();
		return QString();
	}
};

class StandInService
{
public:
	StandInService()
	{
		m_folder = ShowroomTest::NewFolder("service");
		m_process.start("python3", {QString(VORNIC_TEST_DIR) + "/../Fixtures/showroom_http_server.py", m_folder});
		if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(10000))
			m_address = "http://127.0.0.1:" + QString::fromUtf8(m_process.readLine()).trimmed();
	}

	~StandInService()
	{
		m_process.kill();
		m_process.waitForFinished(5000);
	}

	const QString& address() const { return m_address; }

	// Answers "METHOD /path" with the status code and body from now on.
	void answer(const QString& request, const QJsonValue& body, int code = 200, double delaySeconds = 0)
	{
		m_answers.insert(request, QJsonObject {{"code", code}, {"body", body}, {"delay", delaySeconds}});
		ShowroomTest::WriteFile(m_folder + "/answers.json", QJsonDocument(m_answers).toJson());
	}

	QList<StandInRequest> requests() const
	{
		QList<StandInRequest> list;
		for (const QByteArray& line : ShowroomTest::ReadFile(m_folder + "/requests.jsonl").split('\n'))
		{
			const QJsonObject entry = QJsonDocument::fromJson(line).object();
			if (entry.isEmpty())
				continue;
			list.append({entry.value("method").toString(), entry.value("path").toString(), entry.value("headers").toArray(),
				entry.value("body").toString().toUtf8()});
		}
		return list;
	}

	void forgetRequests() { QFile::remove(m_folder + "/requests.jsonl"); }

private:
	QString m_folder;
	QString m_address;
	QJsonObject m_answers;
	QProcess m_process;
};
