#pragma once

// The showroom's limits on what web services, object stores, downloads and archives may send or
// hold. Each is a setting of the showroom's user settings (the file where ObjectStoreEndpoint lives),
// in the group "Limits"; a value that is not a number within its range keeps the default, said once:
//   ServiceAnswerMaxBytes      a web service's or an object store's answer (16 MiB)
//   ServiceTimeoutSeconds      a web service request without a byte (30)
//   ObjectStoreTimeoutSeconds  an object store request without a byte (30)
//   DownloadMaxBytes           one download (16 GiB, the viewer's own cap on a package download)
//   DownloadStallSeconds       a download without a byte (30)
//   MaxUnpackedBytes           what one archive unpacks to (32 GiB)
//   PackageRecordMaxBytes      a package's JSON record, read into memory (64 MiB, as the viewer's
//                              entries read into memory)

#include <QtGlobal>

#include <atomic>

class QNetworkReply;

namespace Vornic
{

class CVornicShowroomLimit
{
public:
	constexpr CVornicShowroomLimit(const char* key, double defaultValue, double min, double max)
		: m_key(key), m_default(defaultValue), m_min(min), m_max(max)
	{
	}

	// The setting's value, read each time (a changed setting counts from the next use).
	double Get() const;
	qint64 GetBytes() const { return qint64(Get()); }
	int GetMilliseconds() const { return int(Get() * 1000.0); }
	const char* Key() const { return m_key; }
	double Default() const { return m_default; }

private:
	const char* m_key;
	double m_default;
	double m_min;
	double m_max;
	mutable std::atomic<bool> m_complained {false};
};

namespace ShowroomLimits
{
extern const CVornicShowroomLimit ServiceAnswerMaxBytes;
extern const CVornicShowroomLimit ServiceTimeoutSeconds;
extern const CVornicShowroomLimit ObjectStoreTimeoutSeconds;
extern const CVornicShowroomLimit DownloadMaxBytes;
extern const CVornicShowroomLimit DownloadStallSeconds;
extern const CVornicShowroomLimit MaxUnpackedBytes;
extern const CVornicShowroomLimit PackageRecordMaxBytes;

// Aborts the reply once its answer announces (Content-Length, not for HEAD) or brings more than
// maxBytes: it fails as any reply does (errorOccurred, then finished), and ReplyErrorText says why.
// Call right after the request is made, before other connections to the reply, so that nothing
// past the cap is handled as an answer.
void CapReply(QNetworkReply* reply, qint64 maxBytes);
// The cap that stopped the reply, or 0.
qint64 CapThatStopped(const QNetworkReply* reply);
} // namespace ShowroomLimits

} // namespace Vornic
