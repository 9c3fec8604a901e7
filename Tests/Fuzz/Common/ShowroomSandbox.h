// The showroom's fuzz targets run inside the showroom tests' sandbox (a private home, settings and
// temporary folder, one application object), with every request the showroom makes sent through a
// proxy on a loopback port where nothing listens: a link from an input fails on this machine and
// never reaches the network.
#pragma once

#include "ShowroomTestSupport.h"
#include "Tests/LoopbackPort.h"
#include "VornicNetworkDownloadService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>

#include <cstdlib>

namespace VornicFuzz
{
// Lets what an input started (requests that fail at once, objects deleted later) finish.
inline void SettleShowroom()
{
	QCoreApplication::processEvents();
	QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// At exit, transfers still under way are cancelled and their ends handled while the application
// still exists: Qt's network thread must not be left connecting while the process's objects go.
inline void StopShowroomTransfers()
{
	Vornic::CVornicNetworkDownloadService::getInstance()->cancel_downloads();
	QElapsedTimer Timer;
	Timer.start();
	while (Timer.elapsed() < 200)
	{
		SettleShowroom();
	}
}

inline void StartShowroomSandbox()
{
	ShowroomTest::App();
	std::atexit(StopShowroomTransfers);
	QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(VornicTests::FreeLoopbackPort())));
}
} // namespace VornicFuzz
