#pragma once

#include "VornicArchivable.h"
#include "VornicArchivableFactory.h"
#include "VornicPtr.h"
#include "VornicString.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace Vornic
{

class CVornic3DVertex;
class CVornicColor;
class CVornicID;
class CVornicNormal;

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
	// A run of single bytes; the same stream as PerformReadWriteChar once per byte, which is
	// what the default does. File archives move the run in one call.
	virtual bool PerformReadWriteBytes(unsigned char* data, size_t size);
	// A run of unsigned ints; the same stream as PerformReadWriteInt once per value, which is what
	// the default does. File archives move the run in one call.
	virtual bool PerformReadWriteInts(unsigned int* values, size_t count);

	// The bytes a reading archive holds in memory from its position on (null when it holds none),
	// for a caller that parses a long run itself and then moves on with SkipBytes.
	virtual const unsigned char* PeekBytes(size_t& available);
	virtual bool SkipBytes(size_t size);

	// Position used for progress by reading archives.
	virtual uint64_t ProgressPosition();
	// Bytes that a reading archive has left; counts read from the stream are checked against it
	// before anything is allocated. Unknown (the maximum) by default.
	virtual uint64_t RemainingBytes();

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

	// Entity IDs: default IDs are not written.
	bool ReadWrite(std::vector<CVornicID>& ids);
	bool ReadWrite(std::set<CVornicID>& ids);

	// An optional counted object: a bool, then when true the object's pointer record.
	template <typename T>
	bool ReadWrite(CVornicPtr<T>& holder);
	// An optional plain pointer: the same form; a reading pointer's previous object is not released.
	template <typename T>
		requires std::is_base_of_v<CVornicArchivable, T>
	bool ReadWrite(T*& pointer);

	// A vector: a 32-bit count, then the elements. Reading a zero count leaves the vector as it was.
	template <typename T>
	bool PerformReadWrite(std::vector<T>& values);

	// The polymorphic pointer record: class name, payload flag, structure description, payload.
	bool ReadWriteArchivablePointer(CVornicArchivable*& object, bool& payload);
	// Whether the object's class writes anything at the version.
	static bool IsSupportedByVersion(CVornicArchivable* object, unsigned int version);

	bool IsSupported(CVornicString& key);
	bool IsSupported(int value);

	// Work that may run beside the reading (decoding a block into a table that nothing looks at
	// until the read ends), while the reader that started the read allows it; RunBeside answers
	// false when it does not, and the caller then does the work itself. At most three pieces run at
	// once. WaitBeside waits for all of them; so does the destructor.
	void AllowWorkBeside(bool allowed);
	bool RunBeside(std::function<void()> work);
	void WaitBeside();

	void SetProgressCallback(std::function<void(int)> callback);
	void SetProgressTotal(uint64_t total);
	void TickProgress(uint64_t n);

private:
	template <typename T>
	bool ReadWriteElement(T& element);
	template <typename T>
	bool IsElementWritten(T& element);
	bool ReadWriteColorPair(std::pair<double, CVornicColor>& element);

	template <bool Multi, typename Map>
	bool ReadWriteStringKeyedMap(Map& map);

	unsigned int m_version = kCurrentVersion;
	bool m_reader;
	std::function<void(int)> m_progressCallback;
	bool m_besideAllowed = false;
	std::deque<std::future<void>> m_beside;
	uint64_t m_progressTotal = 0;
	uint64_t m_progressDone = 0;
	int m_lastReportedPercent = -1;
};

template <typename T>
bool CVornicArchiveBase::ReadWrite(CVornicPtr<T>& holder)
{
	if (m_reader)
		holder = nullptr;
	bool present = holder.get() != nullptr;
	if (!PerformReadWriteBool(present))
		return false;
	if (!present)
		return true;
	CVornicArchivable* object = holder.get();
	bool payload = false;
	if (!ReadWriteArchivablePointer(object, payload))
	{
		// An object made for a failed read belongs to nobody.
		if (m_reader)
			delete object;
		return false;
	}
	if (m_reader)
	{
		T* typed = dynamic_cast<T*>(object);
		if (typed == nullptr)
			delete object;
		holder = typed;
	}
	return true;
}

template <typename T>
	requires std::is_base_of_v<CVornicArchivable, T>
bool CVornicArchiveBase::ReadWrite(T*& pointer)
{
	bool present = pointer != nullptr;
	if (!PerformReadWriteBool(present))
		return false;
	if (!present)
		return true;
	CVornicArchivable* previous = m_reader ? static_cast<CVornicArchivable*>(pointer) : nullptr;
	CVornicArchivable* object = pointer;
	bool payload = false;
	const bool ok = ReadWriteArchivablePointer(object, payload);
	if (!m_reader)
		return ok;
	T* typed = dynamic_cast<T*>(object);
	if (object != nullptr && object != previous && (!ok || typed == nullptr))
	{
		delete object;
		typed = nullptr;
	}
	if (ok || typed != nullptr)
		pointer = typed;
	return ok;
}

namespace ArchiveDetail
{
template <typename T>
struct IsCountedHolder : std::false_type
{
};
template <typename T>
struct IsCountedHolder<CVornicPtr<T>> : std::true_type
{
};

// The fewest bytes one stored element of T takes in an archive of this version: what a stated
// count is held to, so that elements of many bytes cannot claim memory many times the bytes that
// remain. Objects store nothing below version 10000; every element is taken to need a byte at
// least, as before.
template <typename T>
uint64_t MinimumStoredBytes(unsigned int version)
{
	const bool objectsStored = version >= 10000;
	if constexpr (std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, CVornicString>)
		return 4;
	else if constexpr (std::is_same_v<T, double>)
		return 8;
	else if constexpr (std::is_same_v<T, CVornic3DVertex>)
		return objectsStored ? 24 : 1;
	else if constexpr (std::is_same_v<T, CVornicNormal>)
		return objectsStored ? 48 : 1;
	else if constexpr (std::is_same_v<T, CVornicID>)
		return objectsStored ? 12 : 1;
	else if constexpr (std::is_same_v<T, std::pair<double, CVornicColor>>)
		return objectsStored ? 40 : 8;
	else
		return 1;
}
} // namespace ArchiveDetail

template <typename T>
bool CVornicArchiveBase::IsElementWritten(T& element)
{
	if constexpr (std::is_same_v<T, int>)
		return IsSupported(element);
	else if constexpr (std::is_pointer_v<T>)
		return element != nullptr && CVornicArchivableFactory::GetInstance()->IsOfRegisteredType(element);
	else
		return true;
}

template <typename T>
bool CVornicArchiveBase::ReadWriteElement(T& element)
{
	if constexpr (std::is_same_v<T, int> || std::is_same_v<T, unsigned int> || std::is_same_v<T, bool> ||
		std::is_same_v<T, double> || std::is_same_v<T, CVornicString>)
		return ReadWrite(element);
	else if constexpr (ArchiveDetail::IsCountedHolder<T>::value)
		return ReadWrite(element);
	else if constexpr (std::is_pointer_v<T>)
		return ReadWrite(element);
	else if constexpr (std::is_same_v<T, std::pair<double, CVornicColor>>)
		return ReadWriteColorPair(element);
	else
	{
		static_assert(std::is_base_of_v<CVornicArchivable, T>, "vector element without an archive form");
		return ReadWrite(static_cast<CVornicArchivable&>(element));
	}
}

template <typename T>
bool CVornicArchiveBase::PerformReadWrite(std::vector<T>& values)
{
	if (!m_reader)
	{
		unsigned int count = 0;
		for (T& element : values)
			if (IsElementWritten(element))
				++count;
		if (!PerformReadWriteInt(count))
			return false;
		for (T& element : values)
			if (IsElementWritten(element) && !ReadWriteElement(element))
				return false;
		return true;
	}
	unsigned int count = 0;
	if (!PerformReadWriteInt(count))
		return false;
	if (count == 0)
		return true;
	if (count > RemainingBytes() / ArchiveDetail::MinimumStoredBytes<T>(m_version))
		return false;
	values.clear();
	values.resize(count);
	for (T& element : values)
		if (!ReadWriteElement(element))
			return false;
	return true;
}

} // namespace Vornic
