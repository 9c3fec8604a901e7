#include "VornicArchiveBase.h"

#include <system_error>

#include <map>

#include "VornicArchivable.h"
#include "VornicCheckVersionArchive.h"
#include "VornicColor.h"
#include "VornicID.h"
#include "VornicStructureDescription.h"

#include <limits>
#include <memory>

namespace Vornic
{

CVornicArchiveBaseDepreciated::~CVornicArchiveBaseDepreciated() = default;

CVornicArchiveBase::CVornicArchiveBase(bool reader)
	: m_reader(reader)
{
}

CVornicArchiveBase::~CVornicArchiveBase() = default;

bool CVornicArchiveBase::WriteInt(unsigned int value)
{
	return PerformReadWriteInt(value);
}

bool CVornicArchiveBase::WriteBool(bool value)
{
	return PerformReadWriteBool(value);
}

bool CVornicArchiveBase::WriteDouble(double value)
{
	return PerformReadWriteDouble(value);
}

bool CVornicArchiveBase::WriteString(CVornicString value)
{
	return PerformReadWriteString(value);
}

bool CVornicArchiveBase::ReadInt(unsigned int* value)
{
	return value != nullptr && PerformReadWriteInt(*value);
}

bool CVornicArchiveBase::ReadBool(bool* value)
{
	return value != nullptr && PerformReadWriteBool(*value);
}

bool CVornicArchiveBase::ReadDouble(double* value)
{
	return value != nullptr && PerformReadWriteDouble(*value);
}

bool CVornicArchiveBase::ReadString(CVornicString* value)
{
	return value != nullptr && PerformReadWriteString(*value);
}

bool CVornicArchiveBase::OnBegin()
{
	return true;
}

bool CVornicArchiveBase::PerformReadWriteBytes(unsigned char* data, size_t size)
{
	for (size_t i = 0; i < size; ++i)
		if (!PerformReadWriteChar(data[i]))
			return false;
	return true;
}

bool CVornicArchiveBase::PerformReadWriteInts(unsigned int* values, size_t count)
{
	for (size_t i = 0; i < count; ++i)
		if (!PerformReadWriteInt(values[i]))
			return false;
	return true;
}

const unsigned char* CVornicArchiveBase::PeekBytes(size_t& available)
{
	available = 0;
	return nullptr;
}

bool CVornicArchiveBase::SkipBytes(size_t size)
{
	return size == 0;
}

uint64_t CVornicArchiveBase::ProgressPosition()
{
	return 0;
}

uint64_t CVornicArchiveBase::RemainingBytes()
{
	return std::numeric_limits<uint64_t>::max();
}

unsigned int CVornicArchiveBase::Version() const
{
	return m_version;
}

void CVornicArchiveBase::SetVersion(unsigned int version)
{
	m_version = version;
}

bool CVornicArchiveBase::IsReaderArchive() const
{
	return m_reader;
}

bool CVornicArchiveBase::ReadWrite(int& value)
{
	unsigned int copy = static_cast<unsigned int>(value);
	const bool ok = PerformReadWriteInt(copy);
	value = static_cast<int>(copy);
	return ok;
}

bool CVornicArchiveBase::ReadWrite(unsigned int& value)
{
	return PerformReadWriteInt(value);
}

bool CVornicArchiveBase::ReadWrite(bool& value)
{
	return PerformReadWriteBool(value);
}

bool CVornicArchiveBase::ReadWrite(double& value)
{
	return PerformReadWriteDouble(value);
}

bool CVornicArchiveBase::ReadWrite(unsigned char& value)
{
	return PerformReadWriteChar(value);
}

bool CVornicArchiveBase::ReadWrite(CVornicString& value)
{
	return PerformReadWriteString(value);
}

bool CVornicArchiveBase::ReadWrite(CVornicArchivable& object)
{
	return object.ArchiveReadWrite(*this);
}

bool CVornicArchiveBase::ReadWrite(std::pair<CVornicString, CVornicString>& value)
{
	return ReadWrite(value.first) && ReadWrite(value.second);
}

bool CVornicArchiveBase::ReadWrite(std::map<CVornicString, CVornicString>& map)
{
	return ReadWriteStringKeyedMap<false>(map);
}

bool CVornicArchiveBase::ReadWrite(std::map<CVornicString, std::pair<CVornicString, CVornicString>>& map)
{
	return ReadWriteStringKeyedMap<false>(map);
}

bool CVornicArchiveBase::ReadWrite(std::multimap<CVornicString, std::pair<CVornicString, CVornicString>>& map)
{
	return ReadWriteStringKeyedMap<true>(map);
}

bool CVornicArchiveBase::ReadWrite(std::map<CVornicString, std::multimap<CVornicString, std::pair<CVornicString, CVornicString>>>& map)
{
	return ReadWriteStringKeyedMap<false>(map);
}

// Entries are read one at a time, so a large count in a damaged stream ends at the first failed
// read instead of allocating up front.
template <bool Multi, typename Map>
bool CVornicArchiveBase::ReadWriteStringKeyedMap(Map& map)
{
	if (!m_reader)
	{
		unsigned int count = 0;
		for (auto& entry : map)
		{
			CVornicString key = entry.first;
			if (IsSupported(key))
				++count;
		}
		if (!PerformReadWriteInt(count))
			return false;
		for (auto& entry : map)
		{
			CVornicString key = entry.first;
			if (!IsSupported(key))
				continue;
			if (!PerformReadWriteString(key) || !ReadWrite(entry.second))
				return false;
		}
		return true;
	}

	unsigned int count = 0;
	if (!PerformReadWriteInt(count))
		return false;
	// Every entry takes at least one byte of the stream.
	if (count > RemainingBytes())
		return false;
	map.clear();
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicString key;
		if (!PerformReadWriteString(key))
			return false;
		if constexpr (Multi)
		{
			auto it = map.insert(map.end(), typename Map::value_type(key, typename Map::mapped_type()));
			if (!ReadWrite(it->second))
				return false;
		}
		else
		{
			auto it = map.try_emplace(key).first;
			it->second = typename Map::mapped_type();
			if (!ReadWrite(it->second))
				return false;
		}
	}
	return true;
}

bool CVornicArchiveBase::ReadWrite(std::vector<CVornicID>& ids)
{
	if (m_reader)
		return PerformReadWrite(ids);
	std::vector<CVornicID> written;
	for (const CVornicID& id : ids)
		if (!id.IsDefault())
			written.push_back(id);
	return PerformReadWrite(written);
}

bool CVornicArchiveBase::ReadWrite(std::set<CVornicID>& ids)
{
	if (!m_reader)
	{
		unsigned int count = 0;
		for (const CVornicID& id : ids)
			if (!id.IsDefault())
				++count;
		if (!PerformReadWriteInt(count))
			return false;
		for (const CVornicID& id : ids)
		{
			if (id.IsDefault())
				continue;
			CVornicID copy(id);
			if (!ReadWrite(static_cast<CVornicArchivable&>(copy)))
				return false;
		}
		return true;
	}
	unsigned int count = 0;
	if (!PerformReadWriteInt(count))
		return false;
	// Every ID takes at least one byte of the stream.
	if (count > RemainingBytes())
		return false;
	for (unsigned int i = 0; i < count; ++i)
	{
		CVornicID id;
		if (!ReadWrite(static_cast<CVornicArchivable&>(id)))
			return false;
		if (!id.IsDefault())
			ids.insert(id);
	}
	return true;
}

bool CVornicArchiveBase::ReadWriteColorPair(std::pair<double, CVornicColor>& element)
{
	return ReadWrite(element.first) && ReadWrite(static_cast<CVornicArchivable&>(element.second));
}

bool CVornicArchiveBase::IsSupportedByVersion(CVornicArchivable* object, unsigned int version)
{
	if (object == nullptr)
		return false;
	CVornicCheckVersionArchive check;
	check.SetVersion(version);
	return object->ArchiveReadWrite(check) && check.IsVersionSupported();
}

namespace
{
// While one pointer record is written, the version checks and structure descriptions of the objects
// below it are made once each and reused: every level of nesting asks for them again (the checking
// and describing archives walk the nested records too), which without reuse costs time exponential
// in the depth. The memo lives only for the outermost write, on its own thread.
struct FPointerWriteMemo
{
	int depth = 0;
	std::map<std::pair<const void*, unsigned int>, bool> supported;
	std::map<std::pair<const void*, unsigned int>, std::shared_ptr<CVornicStructureDescription>> descriptions;
};
thread_local FPointerWriteMemo t_pointerWriteMemo;

struct FPointerWriteScope
{
	FPointerWriteScope() { ++t_pointerWriteMemo.depth; }
	~FPointerWriteScope()
	{
		if (--t_pointerWriteMemo.depth == 0)
		{
			t_pointerWriteMemo.supported.clear();
			t_pointerWriteMemo.descriptions.clear();
		}
	}
};
} // namespace

bool CVornicArchiveBase::ReadWriteArchivablePointer(CVornicArchivable*& object, bool& payload)
{
	constexpr unsigned int kDescribedFrom = 10239;
	CVornicArchivableFactory* factory = CVornicArchivableFactory::GetInstance();
	if (!m_reader)
	{
		FPointerWriteScope scope;
		CVornicString name = factory->TypeOf(object);
		if (!PerformReadWriteString(name) || name.IsEmpty())
			return false;
		const auto key = std::make_pair(static_cast<const void*>(object), m_version);
		const auto known = t_pointerWriteMemo.supported.find(key);
		if (known != t_pointerWriteMemo.supported.end())
			payload = known->second;
		else
		{
			payload = IsSupportedByVersion(object, m_version);
			t_pointerWriteMemo.supported[key] = payload;
		}
		if (!PerformReadWriteBool(payload))
			return false;
		if (!payload)
			return true;
		if (m_version >= kDescribedFrom)
		{
			std::shared_ptr<CVornicStructureDescription>& description = t_pointerWriteMemo.descriptions[key];
			if (!description)
				description.reset(CVornicStructureDescription::StructureDescription(object, m_version));
			// The map may grow while the description is written; hold it by value of the pointer.
			const std::shared_ptr<CVornicStructureDescription> held = description;
			if (!held->ArchiveReadWrite(*this))
				return false;
		}
		return object->ArchiveReadWrite(*this);
	}

	CVornicString name;
	if (!PerformReadWriteString(name) || name.IsEmpty())
		return false;
	payload = false;
	if (!PerformReadWriteBool(payload))
		return false;
	if (!payload)
		return true;
	CVornicStructureDescription description;
	const bool described = m_version >= kDescribedFrom;
	if (described && !description.ArchiveReadWrite(*this))
		return false;
	if (object == nullptr || factory->TypeOf(object) != name)
		object = factory->CreateArchivable(name);
	if (object == nullptr)
	{
		// A class this reader does not know: step over its payload. Without a description, or
		// when the walk fails, the rest of the stream cannot be found and the read fails.
		return described && description.ReadDescripedStructureFromArchive(this);
	}
	return object->ArchiveReadWrite(*this);
}

bool CVornicArchiveBase::IsSupported(CVornicString&)
{
	return true;
}

bool CVornicArchiveBase::IsSupported(int)
{
	return true;
}

void CVornicArchiveBase::AllowWorkBeside(bool allowed)
{
	m_besideAllowed = allowed;
}

bool CVornicArchiveBase::RunBeside(std::function<void()> work)
{
	if (!m_besideAllowed)
		return false;
	if (m_beside.size() >= 3)
	{
		m_beside.front().get();
		m_beside.pop_front();
	}
	try
	{
		m_beside.push_back(std::async(std::launch::async, std::move(work)));
	}
	catch (const std::system_error&)
	{
		return false; // no thread to be had: the caller does the work
	}
	return true;
}

void CVornicArchiveBase::WaitBeside()
{
	for (std::future<void>& work : m_beside)
		work.get();
	m_beside.clear();
}

void CVornicArchiveBase::SetProgressCallback(std::function<void(int)> callback)
{
	m_progressCallback = std::move(callback);
}

void CVornicArchiveBase::SetProgressTotal(uint64_t total)
{
	m_progressTotal = total;
}

void CVornicArchiveBase::TickProgress(uint64_t n)
{
	m_progressDone += n;
	if (!m_progressCallback || m_progressTotal == 0)
		return;
	const uint64_t position = m_reader ? ProgressPosition() : m_progressDone;
	const int percent = position >= m_progressTotal ? 100 : static_cast<int>(position * 100 / m_progressTotal);
	if (percent == m_lastReportedPercent)
		return;
	m_lastReportedPercent = percent;
	m_progressCallback(percent);
}

} // namespace Vornic
