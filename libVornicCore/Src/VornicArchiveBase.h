#pragma once

#include "VornicString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace Vornic
{

class CVornicArchivable;

// The older entry points, kept for the classes that still archive through them.
class CVornicArchiveBaseDepreciated
{
public:
	virtual ~CVornicArchiveBaseDepreciated();

	virtual bool WriteInt(unsigned int value) = 0;
	virtual bool WriteBool(bool value) = 0;
	virtual bool WriteDouble(double value) = 0;
	virtual bool WriteString(CVornicString value) = 0;
	virtual bool ReadInt(unsigned int* value) = 0;
	virtual bool ReadBool(bool* value) = 0;
	virtual bool ReadDouble(double* value) = 0;
	virtual bool ReadString(CVornicString* value) = 0;
};

// The abstract archive through which every persistent object reads and writes its fields; one
// ReadWrite call per field serves both directions. Concrete archives supply the five primitives.
class CVornicArchiveBase : public CVornicArchiveBaseDepreciated
{
public:
	static constexpr unsigned int kCurrentVersion = 13066;

	explicit CVornicArchiveBase(bool reader);
	~CVornicArchiveBase() override;

	bool WriteInt(unsigned int value) override;
	bool WriteBool(bool value) override;
	bool WriteDouble(double value) override;
	bool WriteString(CVornicString value) override;
	bool ReadInt(unsigned int* value) override;
	bool ReadBool(bool* value) override;
	bool ReadDouble(double* value) override;
	bool ReadString(CVornicString* value) override;

	// Called by every archivable object before its first field.
	virtual bool OnBegin();

	virtual bool PerformReadWriteInt(unsigned int& value) = 0;
	virtual bool PerformReadWriteBool(bool& value) = 0;
	virtual bool PerformReadWriteDouble(double& value) = 0;
	virtual bool PerformReadWriteChar(unsigned char& value) = 0;
	virtual bool PerformReadWriteString(CVornicString& value) = 0;

	// Position used for progress by reading archives.
	virtual uint64_t ProgressPosition();

	unsigned int Version() const;
	void SetVersion(unsigned int version);
	bool IsReaderArchive() const;

	bool ReadWrite(int& value);
	bool ReadWrite(unsigned int& value);
	bool ReadWrite(bool& value);
	bool ReadWrite(double& value);
	bool ReadWrite(unsigned char& value);
	bool ReadWrite(CVornicString& value);
	bool ReadWrite(CVornicArchivable& object);

	// String maps: a 32-bit count, then per entry the key and the value, in key order.
	bool ReadWrite(std::pair<CVornicString, CVornicString>& value);
	bool ReadWrite(std::map<CVornicString, CVornicString>& map);
	bool ReadWrite(std::map<CVornicString, std::pair<CVornicString, CVornicString>>& map);
	bool ReadWrite(std::multimap<CVornicString, std::pair<CVornicString, CVornicString>>& map);
	bool ReadWrite(std::map<CVornicString, std::multimap<CVornicString, std::pair<CVornicString, CVornicString>>>& map);

	bool IsSupported(CVornicString& key);
	bool IsSupported(int value);

	void SetProgressCallback(std::function<void(int)> callback);
	void SetProgressTotal(uint64_t total);
	void TickProgress(uint64_t n);

private:
	template <bool Multi, typename Map>
	bool ReadWriteStringKeyedMap(Map& map);

	unsigned int m_version = kCurrentVersion;
	bool m_reader;
	std::function<void(int)> m_progressCallback;
	uint64_t m_progressTotal = 0;
	uint64_t m_progressDone = 0;
	int m_lastReportedPercent = -1;
};

} // namespace Vornic
