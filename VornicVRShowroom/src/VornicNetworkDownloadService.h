#pragma once

// Downloads files over HTTP(S) into local files as jobs, each with progress, an inactivity
// time-out and cancelling.

#include <QObject>

#include "VornicString.h"

namespace Vornic
{

class CVornicDownloadJob;

class CVornicNetworkDownloadService : public QObject
{
	Q_OBJECT
public:
	static CVornicNetworkDownloadService* getInstance();

	// Starts a GET of the address into the file and connects the job's operationEnded(bool,
	// QString) to the receiver's slot (given in Qt's SLOT() form). Never returns null; a
	// transfer that cannot start ends as a failure once the event loop runs.
	CVornicDownloadJob* download(CVornicString filePath, CVornicString url, QObject* receiver, const char* slot);

private:
	CVornicNetworkDownloadService();
	static CVornicNetworkDownloadService* m_instance;
};

} // namespace Vornic
