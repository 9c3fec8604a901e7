/*
 * Builds, copies and archives helpers, the shapes attached to scene nodes. A CVornicHelper keeps
 * its own copy of one shape and refers to its node by ID. Shapes are made from their class name:
 * the point first, then the other built-in kinds, then the registered functions. Writing puts that
 * name and a structure description ahead of the shape's fields; reading uses the name to rebuild
 * the shape or, when no creator answers, the description to step over the fields. The two
 * directions must keep the same field order.
 */
#include "VornicHelper.h"

#include "VornicArchiveBase.h"
#include "VornicDocumentsContainer.h"
#include "VornicHelperKinds.h"
#include "VornicSceneNode.h"
#include "VornicStructureDescription.h"

#include <memory>

namespace Vornic
{

CVornicBasicHelper::CVornicBasicHelper(bool selectable)
	: CVornicDataMembersManager(false)
	, m_selectable(selectable)
{
}

CVornicBasicHelper::~CVornicBasicHelper() = default;

std::vector<CVornicBasicHelper::CreationFunction>& CVornicBasicHelper::CreationFunctions()
{
	// A function-local static is built on the first call, so creators can be registered from
	// static initialisers of other source files, whatever order those run in.
	static std::vector<CreationFunction> functions;
	return functions;
}

bool CVornicBasicHelper::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10000 || !archive.OnBegin())
		return true;
	return CVornicArchivable::ArchiveReadWrite(archive) && archive.ReadWrite(m_selectable);
}

CVornicDataMembersManager* CVornicBasicHelper::MakeCopy()
{
	return nullptr;
}

CVornicBasicHelper* CVornicBasicHelper::CreateDefaultShape()
{
	return new CVornicHelper3DPoint();
}

CVornicBasicHelper* CVornicBasicHelper::CreateBasicHelper(CVornicString& className)
{
	if (className.toStdWString() == L"CVornicHelper3DPoint")
		return CreateDefaultShape();
	// The other built-in kinds come before any registered function.
	if (CVornicBasicHelper* shape = CreateBuiltInBasicHelper(className))
		return shape;
	// The first non-null answer wins, so a function registered later cannot replace the answer an
	// earlier one gives for the same name.
	for (CreationFunction creator : CreationFunctions())
		if (CVornicBasicHelper* shape = creator(className))
			return shape;
	return nullptr;
}

void CVornicBasicHelper::RegisterBasicHelperCreationFunction(CreationFunction creator)
{
	if (creator != nullptr)
		CreationFunctions().push_back(creator);
}

CVornicHelper3DPoint::CVornicHelper3DPoint(CVornic3DVertex position, double diameter, CVornicMatrix transform, CVornicColor color,
	bool useAutoTransform)
	: CVornicBasicHelper(true)
	, m_position(position)
	, m_color(color)
	, m_diameter(diameter)
	, m_localTransform(transform)
	, m_useAutoTransform(useAutoTransform)
{
}

CVornicHelper3DPoint::~CVornicHelper3DPoint() = default;

bool CVornicHelper3DPoint::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10000 || !archive.OnBegin())
		return true;
	return CVornicBasicHelper::ArchiveReadWrite(archive) && archive.ReadWrite(m_position) && archive.ReadWrite(m_color) &&
		archive.ReadWrite(m_diameter) && archive.ReadWrite(m_localTransform) && archive.ReadWrite(m_useAutoTransform);
}

CVornicDataMembersManager* CVornicHelper3DPoint::MakeCopy()
{
	auto* copy = new CVornicHelper3DPoint(m_position, m_diameter, m_localTransform, m_color, m_useAutoTransform);
	copy->m_alwaysOnTop = m_alwaysOnTop;
	return copy;
}

void* CVornicHelper3DPoint::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool)
{
	if (index == kCountQuery)
	{
		SetMemberCountField(1);
		return nullptr;
	}
	if (index != 0)
		return nullptr;
	type = eDataMemberType_ValueObject;
	name = CVornicString(L"Position");
	// The cast to CVornicArchivable* comes before the conversion to void*, because a void* must be
	// cast back to the very type it was made from, and a base may lie at another address than the
	// object.
	return static_cast<CVornicArchivable*>(&m_position);
}

CVornicHelper::CVornicHelper(CVornicPtr<CVornicBasicHelper> shape)
	: CVornicDataMembersManager(false)
{
	// MakeCopy may give null or an object that is not a basic helper; both cases end in the
	// default point, so the constructor leaves a shape in m_shape.
	CVornicDataMembersManager* copy = shape.get() != nullptr ? shape->MakeCopy() : nullptr;
	auto* basic = dynamic_cast<CVornicBasicHelper*>(copy);
	if (basic == nullptr)
	{
		delete copy;
		basic = CVornicBasicHelper::CreateDefaultShape();
	}
	m_shape = basic;
}

CVornicHelper::~CVornicHelper() = default;

void CVornicHelper::SetSceneNode(CVornicSceneNode* node)
{
	if (node == nullptr)
		m_sceneNode.setDefault();
	else
		m_sceneNode = node->ID();
}

CVornicSceneNode* CVornicHelper::SceneNode() const
{
	// The node is looked up from its ID at each call; the result is null when the entity found is
	// not a scene node.
	return dynamic_cast<CVornicSceneNode*>(m_sceneNode.Entity());
}

bool CVornicHelper::WriteIntoArchive(CVornicArchiveBase* archive)
{
	// The number is stored unsigned: with 32-bit integers the initial -1 goes out as 4294967295,
	// and the cast in ReadFromArchive turns it back into -1.
	if (!CVornicDataMembersManager::WriteIntoArchive(archive) || !archive->WriteInt(static_cast<unsigned int>(m_id)) ||
		!m_sceneNode.WriteIntoArchive(archive) || !archive->WriteBool(m_hidden))
		return false;
	if (m_shape.get() == nullptr)
		m_shape = CVornicBasicHelper::CreateDefaultShape();
	CVornicString type = m_shape->HelperType();
	if (!archive->ReadWrite(type))
		return false;
	// The description precedes the fields so that a reader that cannot build this kind knows how
	// to pass over them.
	std::unique_ptr<CVornicStructureDescription> description(CVornicStructureDescription::StructureDescription(m_shape.get(), archive->Version()));
	if (description == nullptr || !description->WriteIntoArchive(archive) || !m_shape->ArchiveReadWrite(*archive))
		return false;
	return archive->WriteBool(m_visibleOnSelectionOnly);
}

bool CVornicHelper::ReadFromArchive(CVornicArchiveBase* archive)
{
	const unsigned int fileVersion = CVornicSceneNode::RecordFileVersion(archive);
	unsigned int id = 0;
	if (!CVornicDataMembersManager::ReadFromArchive(archive) || !archive->ReadInt(&id) || !m_sceneNode.ReadFromArchive(archive) ||
		!archive->ReadBool(&m_hidden))
		return false;
	m_id = static_cast<int>(id);
	CVornicString type;
	// Records before 10030 have an extra integer and no description, so an unknown kind cannot be
	// stepped over and the whole read fails.
	if (fileVersion < 10030)
	{
		unsigned int unused = 0;
		if (!archive->ReadInt(&unused) || !archive->ReadWrite(type))
			return false;
		CVornicBasicHelper* shape = CVornicBasicHelper::CreateBasicHelper(type);
		if (shape == nullptr)
			return false;
		m_shape = shape;
		if (!shape->ArchiveReadWrite(*archive))
			return false;
	}
	else
	{
		if (!archive->ReadWrite(type))
			return false;
		CVornicBasicHelper* shape = CVornicBasicHelper::CreateBasicHelper(type);
		CVornicStructureDescription description;
		if (!description.ReadFromArchive(archive))
		{
			// The shape has not been handed to m_shape yet, so it is freed here; for an unknown
			// kind it is null and delete does nothing.
			delete shape;
			return false;
		}
		if (shape != nullptr)
		{
			m_shape = shape;
			if (!shape->ArchiveReadWrite(*archive))
				return false;
		}
		else
		{
			// A kind this program cannot build: step over its fields and keep a point instead.
			m_shape = CVornicBasicHelper::CreateDefaultShape();
			if (!description.ReadDescripedStructureFromArchive(archive))
				return false;
		}
	}
	// Records carry the flag from 10068 on; for one of version 10067 it is set to false and
	// nothing more is read.
	if (fileVersion < 10068)
	{
		m_visibleOnSelectionOnly = false;
		return true;
	}
	return archive->ReadBool(&m_visibleOnSelectionOnly);
}

} // namespace Vornic
