/*
 * Holds two shader texts and a pass number, and exposes them by index to the data-member interface
 * and as a fixed sequence to an archive. Reading and writing share one routine, so the two layouts
 * cannot drift apart. The pass is archived but has no index.
 */
#include "VornicShaderHolder.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

CVornicShaderHolder::CVornicShaderHolder()
	: CVornicDataMembersManager(false)
{
}

CVornicShaderHolder::CVornicShaderHolder(CVornicString, CVornicString, unsigned int)
	: CVornicDataMembersManager(false)
{
}

CVornicShaderHolder::CVornicShaderHolder(const CVornicShaderHolder& other)
	: CVornicDataMembersManager(other), m_pixelShader(other.m_pixelShader), m_vertexShader(other.m_vertexShader), m_pass(other.m_pass)
{
}

CVornicShaderHolder& CVornicShaderHolder::operator=(const CVornicShaderHolder& other)
{
	if (this != &other)
	{
		CVornicDataMembersManager::operator=(other);
		m_pixelShader = other.m_pixelShader;
		m_vertexShader = other.m_vertexShader;
		m_pass = other.m_pass;
	}
	return *this;
}

CVornicShaderHolder::~CVornicShaderHolder() = default;

void CVornicShaderHolder::Clear()
{
	m_pass = 0;
	m_vertexShader = CVornicString();
	m_pixelShader = CVornicString();
}

void* CVornicShaderHolder::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool)
{
	switch (index)
	{
	case 0:
		type = eDataMemberType_String;
		name = CVornicString(L"Vertex Shader");
		// The pointer leads into this object, so it is valid only while the holder lives.
		return &m_vertexShader;
	case 1:
		type = eDataMemberType_String;
		name = CVornicString(L"Pixel Shader");
		return &m_pixelShader;
	case kCountQuery:
		// Null is returned here too; the answer is the count field, which must match the number of
		// indexed cases above.
		SetMemberCountField(2);
		return nullptr;
	default:
		return nullptr;
	}
}

bool CVornicShaderHolder::WriteIntoArchive(CVornicArchiveBase* archive)
{
	// This order is the stored layout, pixel text first, unlike the index order. A failure stops
	// the chain, so a failed read can leave earlier members already replaced.
	return archive->ReadWrite(m_pixelShader) && archive->ReadWrite(m_vertexShader) && archive->ReadWrite(m_pass);
}

bool CVornicShaderHolder::ReadFromArchive(CVornicArchiveBase* archive)
{
	return WriteIntoArchive(archive);
}

} // namespace Vornic
