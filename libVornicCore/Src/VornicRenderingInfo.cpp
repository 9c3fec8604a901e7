/*
 * Describes export settings as an indexed list of members and carries them through archives of
 * many versions. A lookup gives a member's type, its name and the address of the live field, so a
 * caller can edit settings without knowing the class. The tablet target puts its own members after
 * the base ones and calls the base for both lookup and archiving, so a change to the base moves
 * the derived indices and the archive layout. Separately, a shared list of creation functions
 * turns a type name into an object; functions must be registered before a name is looked up.
 */
#include "VornicRenderingInfo.h"

#include "VornicArchiveBase.h"

#include <iterator>

namespace Vornic
{

std::vector<RenderingInfoCreationFunction> CVornicRenderingInfo::RenderingInfoCreationFunctions;

namespace
{
struct Member
{
	const wchar_t* name;
	CVornicDataMembersManager::enumDataMemberType type;
};

constexpr auto kString = CVornicDataMembersManager::eDataMemberType_String;
constexpr auto kColor = CVornicDataMembersManager::eDataMemberType_Color;
constexpr auto kDouble = CVornicDataMembersManager::eDataMemberType_Double;
constexpr auto kBool = CVornicDataMembersManager::eDataMemberType_Bool;
constexpr auto kInt = CVornicDataMembersManager::eDataMemberType_Int;

// The order must match the fields array in CVornicRenderingInfo::DataMemberSearch, because one
// index is used for both. A new entry here also raises kBaseCount and shifts every tablet member
// by one.
const Member kBaseMembers[] = {
	{L"width", kInt},
	{L"height", kInt},
	{L"PredefinedDimentionsIndex", kInt},
	{L"previewRatio", kDouble},
	{L"readOnly", kBool},
	{L"displayName", kString},
	{L"previewImage", kString},
	{L"watermarklocation", kInt},
	{L"watermarkiamgepath", kString},
	{L"watermarkwidth", kDouble},
};

// Same pairing rule, with the fields array of the derived DataMemberSearch. This order is not the
// archive order: lightPowerMultiplier is fourth here but is archived after the background values.
const Member kIPadMembers[] = {
	{L"template", kString},
	{L"keepCameraAboveGround", kBool},
	{L"navigationMode", kInt},
	{L"lightPowerMultiplier", kDouble},
	{L"backgroundColor", kColor},
	{L"backgroundImage", kString},
	{L"backgroundUseImage", kBool},
	{L"backgroundFillMode", kInt},
	{L"exportAnnotations", kBool},
	{L"exportPolylines", kBool},
	{L"includeDictionary", kBool},
	{L"playAnimationAtStart", kBool},
};

constexpr int kBaseCount = static_cast<int>(std::size(kBaseMembers));
constexpr int kIPadCount = static_cast<int>(std::size(kIPadMembers));

// Reads and drops, or writes a neutral value.
template <typename T>
bool Obsolete(CVornicArchiveBase& archive, T value = T())
{
	return archive.ReadWrite(value);
}
} // namespace

CVornicRenderingInfo::CVornicRenderingInfo()
	: CVornicDataMembersManager(false)
{
}

CVornicRenderingInfo::~CVornicRenderingInfo() = default;

void* CVornicRenderingInfo::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool)
{
	if (index == SPECIAL_COMMAND_COUNT_MEMBERS)
	{
		// The count goes into the shared count field and the null result carries no meaning here;
		// type and name stay untouched.
		SetMemberCountField(kBaseCount);
		return nullptr;
	}
	if (index < 0 || index >= kBaseCount)
		return nullptr;
	type = kBaseMembers[index].type;
	name = kBaseMembers[index].name;
	void* fields[] = {&m_width, &m_height, &m_predefinedDimensionsIndex, &m_previewRatio, &m_readOnly, &m_displayName, &m_previewImage,
		&m_watermarkLocation, &m_watermarkImagePath, &m_watermarkWidth};
	return fields[index];
}

// Each version test mirrors a layout that exists in stored archives, so the order and the bounds
// must stay. At version 10070 the fields after the size are the obsolete block, one bool, the
// dimensions index and another bool; at 10072 just the index and the preview ratio follow.
bool CVornicRenderingInfo::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	const unsigned int v = archive.Version();
	// Too old an archive counts as success and leaves the members as they are.
	if (v < 10000 || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	if (!archive.ReadWrite(m_width) || !archive.ReadWrite(m_height))
		return false;
	if (v >= 10046 && v <= 10071)
	{
		// The values are dropped on reading but must still be consumed, or the following fields
		// would be read from the wrong position.
		if (!Obsolete<unsigned int>(archive) || !Obsolete<unsigned int>(archive) || !Obsolete<CVornicString>(archive) ||
			!Obsolete<unsigned int>(archive) || !Obsolete<unsigned int>(archive) || !Obsolete<double>(archive))
			return false;
		for (int i = 0; i < 5; ++i)
			if (!Obsolete<bool>(archive))
				return false;
	}
	if (v >= 10052 && v <= 10071 && !Obsolete<bool>(archive))
		return false;
	if (v >= 10067 && !archive.ReadWrite(m_predefinedDimensionsIndex))
		return false;
	if (v >= 10069 && v <= 10071 && !Obsolete<bool>(archive))
		return false;
	if (v >= 10072 && !archive.ReadWrite(m_previewRatio))
		return false;
	if (v >= 10242 && (!archive.ReadWrite(m_readOnly) || !archive.ReadWrite(m_displayName) || !archive.ReadWrite(m_previewImage)))
		return false;
	return true;
}

void CVornicRenderingInfo::RegisterRenderingInfoCreationFunction(RenderingInfoCreationFunction function)
{
	// Null is refused here because CreateRenderingInfo calls each entry without a test.
	if (function != nullptr)
		RenderingInfoCreationFunctions.push_back(function);
}

CVornicRenderingInfo* CVornicRenderingInfo::CreateRenderingInfo(CVornicString& typeName)
{
	for (RenderingInfoCreationFunction function : RenderingInfoCreationFunctions)
		if (CVornicRenderingInfo* info = function(typeName))
			return info;
	return nullptr;
}

CVornicRenderingInfoIPad::CVornicRenderingInfoIPad() = default;

CVornicRenderingInfoIPad::~CVornicRenderingInfoIPad() = default;

void* CVornicRenderingInfoIPad::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	enumDataMemberType baseType = type;
	CVornicString baseName;
	// The base is asked first, with a scratch type and name so that the caller's stay unchanged.
	// This sets the count field to 10; a count query then raises it to 10 + 12 = 22.
	CVornicRenderingInfo::DataMemberSearch(SPECIAL_COMMAND_COUNT_MEMBERS, baseType, baseName, false);
	const int base = MemberCountField();
	if (index == SPECIAL_COMMAND_COUNT_MEMBERS)
	{
		SetMemberCountField(base + kIPadCount);
		return nullptr;
	}
	// Negative indices also go this way and come back as null, so own below cannot be negative.
	if (index < base)
		return CVornicRenderingInfo::DataMemberSearch(index, type, name, update);
	// With 10 base members, index 10 is template (own 0), index 21 is playAnimationAtStart (own
	// 11), and 22 is out of range.
	const int own = index - base;
	if (own >= kIPadCount)
		return nullptr;
	type = kIPadMembers[own].type;
	name = kIPadMembers[own].name;
	void* fields[] = {&m_template, &m_keepCameraAboveGround, &m_navigationMode, &m_lightPowerMultiplier, &m_backgroundColor,
		&m_backgroundImage, &m_backgroundUseImage, &m_backgroundFillMode, &m_exportAnnotations, &m_exportPolylines, &m_includeDictionary,
		&m_playAnimationAtStart};
	return fields[own];
}

bool CVornicRenderingInfoIPad::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	const unsigned int v = archive.Version();
	const bool reading = archive.IsReaderArchive();
	if (v < 10236 || !archive.OnBegin())
		return true;
	if (!CVornicRenderingInfo::ArchiveReadWrite(archive))
		return false;
	if (!archive.ReadWrite(m_template) || !archive.ReadWrite(m_keepCameraAboveGround) || !archive.ReadWrite(m_navigationMode))
		return false;
	if (v <= 10314 && reading && !Obsolete<bool>(archive))
		return false;
	if (v >= 10240 &&
		(!archive.ReadWrite(m_backgroundColor) || !archive.ReadWrite(m_backgroundImage) || !archive.ReadWrite(m_backgroundUseImage)))
		return false;
	// A single bool held this place until 10248, where the integer fill mode takes over. Writing
	// one of the older versions puts true there.
	if (v >= 10240 && v <= 10247 && !Obsolete<bool>(archive, true))
		return false;
	if (v >= 10248 && !archive.ReadWrite(m_backgroundFillMode))
		return false;
	// Read into a member rather than dropped, so that saving again gives back the same value.
	if (v >= 10241 && !archive.ReadWrite(m_reservedFlag))
		return false;
	if (v >= 10243 && !archive.ReadWrite(m_lightPowerMultiplier))
		return false;
	if (v >= 10246 && (!archive.ReadWrite(m_exportAnnotations) || !archive.ReadWrite(m_exportPolylines)))
		return false;
	if (v >= 10247 && v <= 10314 && reading && !Obsolete<bool>(archive))
		return false;
	if (v >= 10315 && !archive.ReadWrite(m_playAnimationAtStart))
		return false;
	return true;
}

} // namespace Vornic
