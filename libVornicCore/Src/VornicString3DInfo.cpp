/*
 * Keeps the text settings that several 3D strings share, together with the IDs of the strings that
 * use them. Justification is held twice, as a flag and as a number, and the setters, the member
 * search and the reader each bring one in line with the other. In the archive the alignment comes
 * last, after the string IDs, so the reader can derive it from the flag when the stream is too old
 * to hold it.
 */
#include "VornicString3DInfo.h"

#include "VornicArchiveBase.h"
#include "VornicDocumentsContainer.h"
#include "VornicString3D.h"

namespace Vornic
{

CVornicString3DInfo* CVornicString3DInfo::Create(CVornicDocument* document)
{
	CVornicString3DInfo* settings = new CVornicString3DInfo();
	settings->Store(document);
	return settings;
}

CVornicString3DInfo::CVornicString3DInfo() = default;
CVornicString3DInfo::~CVornicString3DInfo() = default;

CVornicString3DInfo* CVornicString3DInfo::CreateCopy(CVornicDocument* document) const
{
	if (document == nullptr)
		document = CVornicDocumentsContainer::DocumentsContainer()->TheTempDocument();
	CVornicString3DInfo* copy = Create(document);
	copy->CopySharedBaseFrom(this);
	copy->m_font = m_font;
	copy->m_aspectRatio = m_aspectRatio;
	copy->m_depth = m_depth;
	copy->m_leftJustified = m_leftJustified;
	copy->m_alignment = m_alignment;
	return copy;
}

CVornicDataMembersManager* CVornicString3DInfo::MakeCopy()
{
	return CreateCopy(nullptr);
}

// The comparison is written so that NaN fails it too and is stored as 0.01.
void CVornicString3DInfo::SetDepth(double depth)
{
	m_depth = depth > 0.0 ? depth : 0.01;
}

// False sets 1, so an earlier alignment of 2 does not survive this call.
void CVornicString3DInfo::SetIsLeftJustified(bool left)
{
	m_leftJustified = left;
	m_alignment = left ? 0 : 1;
}

// The flag follows the stored value, not the argument: 2 is kept with the flag false, while 7
// becomes 1.
void CVornicString3DInfo::SetAlignment(int alignment)
{
	m_alignment = (alignment >= 0 && alignment <= 2) ? alignment : 1;
	m_leftJustified = m_alignment == 0;
}

void CVornicString3DInfo::AddString3DToStrings3DReferencingThisString3DInfo(CVornicString3D* string)
{
	if (string != nullptr)
		m_strings.insert(string->ID());
}

void CVornicString3DInfo::RemoveString3DFromStrings3DReferencingThisString3DInfo(CVornicString3D* string)
{
	if (string != nullptr)
		m_strings.erase(string->ID());
}

// Appends to out without clearing it. IDs that do not resolve to a 3D string are skipped, so fewer
// entries than the set holds may arrive.
void CVornicString3DInfo::ListStrings3DReferencingThisString3DInfo(std::vector<CVornicString3D*>& out,
	bool withDeleted) const
{
	for (const CVornicID& id : m_strings)
	{
		auto* string = dynamic_cast<CVornicString3D*>(id.Entity());
		if (string != nullptr && (withDeleted || !string->IsDeleted()))
			out.push_back(string);
	}
}

void* CVornicString3DInfo::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	switch (index)
	{
	case kCountQuery:
		SetMemberCountField(3);
		return nullptr;
	case 0:
		type = eDataMemberType_Font;
		name = L"Font";
		return &m_font;
	case 1:
		type = eDataMemberType_Double;
		name = L"Depth";
		if (update && !(m_depth > 0.0))
			m_depth = 0.01;
		return &m_depth;
	case 2:
		type = eDataMemberType_Bool;
		name = L"Left Justified";
		// The returned pointer lets a caller write the flag without SetIsLeftJustified; a call
		// with update then brings the alignment in line.
		if (update)
			m_alignment = m_leftJustified ? 0 : 1;
		return &m_leftJustified;
	default:
		return nullptr;
	}
}

bool CVornicString3DInfo::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!m_font.WriteIntoArchive(archive) || !archive->WriteDouble(m_aspectRatio) || !archive->WriteDouble(m_depth) ||
		!archive->WriteBool(m_leftJustified))
		return false;
	// Default IDs are left out of both the count and the loop below. The two must apply the same
	// test, or the reader would lose its place in the stream.
	unsigned int count = 0;
	for (const CVornicID& id : m_strings)
		if (!id.IsDefault())
			++count;
	if (!archive->WriteInt(count))
		return false;
	for (const CVornicID& id : m_strings)
		if (!id.IsDefault() && !const_cast<CVornicID&>(id).WriteIntoArchive(archive))
			return false;
	return archive->WriteInt(static_cast<unsigned int>(m_alignment));
}

bool CVornicString3DInfo::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!m_font.ReadFromArchive(archive) || !archive->ReadDouble(&m_aspectRatio) || !archive->ReadDouble(&m_depth) ||
		!archive->ReadBool(&m_leftJustified))
		return false;
	// Streams below 10015 have no ID list and those below 13054 have no alignment; version 12000,
	// for example, has the list but ends there.
	const unsigned int version = archive->Version();
	if (version >= 10015)
	{
		unsigned int count = 0;
		if (!archive->ReadInt(&count) || count > archive->RemainingBytes())
			return false;
		for (unsigned int i = 0; i < count; ++i)
		{
			CVornicID id;
			if (!id.ReadFromArchive(archive))
				return false;
			m_strings.insert(id);
		}
	}
	if (version < 13054)
	{
		m_alignment = m_leftJustified ? 0 : 1;
		return true;
	}
	unsigned int alignment = 1;
	if (!archive->ReadInt(&alignment))
		return false;
	m_alignment = alignment <= 2 ? static_cast<int>(alignment) : 1;
	m_leftJustified = m_alignment == 0;
	return true;
}

} // namespace Vornic
