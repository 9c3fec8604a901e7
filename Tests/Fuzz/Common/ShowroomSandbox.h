// The showroom's fuzz targets run inside the showroom tests' sandbox (a private home, settings and
// temporary folder, one application object), with every request the showroom makes sent through a
// proxy on a loopback port where nothing listens: a link from an input fails on this machine and
// never reaches the network.
#pragma once

#include "ShowroomTestSupport.h"
#include "Tests/LoopbackPort.h"
#include "VornicNetworkClientManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>

#include <cstdio>
#include <cstdlib>

namespace VornicFuzz
{
// Lets what an input started finish before the next input: requests (which fail at once on the
// proxy's port) end and their replies are deleted, and objects deleted later go. A request that
// has not ended after a few seconds is a hang.
inline void SettleShowroom()
{
	const QNetworkAccessManager* Network = Vornic::CVornicNetworkClientManager::getInstance()->getNetworkAccessManager();
	QElapsedTimer Timer;
	Timer.start();
	do
	{
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		if (Timer.elapsed() > 5000)
		{
			std::fprintf(stderr, "a request the input started has not ended\n");
			std::abort();
		}
	} while (!Network->findChildren<QNetworkReply*>().isEmpty());
}

inline void StartShowroomSandbox()
{
	ShowroomTest::App();
	QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(VornicTests::FreeLoopbackPort())));
}
} // namespace VornicFuzz
