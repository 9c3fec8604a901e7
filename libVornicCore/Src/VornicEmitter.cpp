/*
 * A scene node that adds an emitter type to the base node, stored directly after the base record
 * when archived.
 */
#include "VornicEmitter.h"

#include "VornicArchiveBase.h"
#include "VornicBoundingBox.h"

namespace Vornic
{

namespace
{
constexpr unsigned int kFirstVersion = 12402;
}

CVornicEmitter* CVornicEmitter::Create(CVornicDocument* document)
{
	auto* emitter = new CVornicEmitter();
	emitter->Store(document);
	return emitter;
}

CVornicEmitter::CVornicEmitter()
	: CVornicSceneNode(true)
{
}

void CVornicEmitter::ListBoundingBoxes(std::vector<CVornicBoundingBox>& boxes, int flags)
{
	CVornicSceneNode::ListBoundingBoxes(boxes, flags);
	// The emitter flag suppresses the box rather than requesting it, as does hidden non-renderable
	// geometry. Otherwise a box 0.002 wide around the origin gives the emitter, which has no
	// geometry here, a small extent.
	if ((flags & eEntityType_EMITTER) != 0 || IsNonRenderableGeometryHidden())
		return;
	CVornicBoundingBox box(CVornic3DVertex(-0.001, -0.001, -0.001), CVornic3DVertex(0.001, 0.001, 0.001));
	box.MarkAsValid(true);
	boxes.push_back(box);
}

CVornicEmitter* CVornicEmitter::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicEmitter* copy = Create(document);
	// Only the type and the name are taken over from this emitter.
	copy->m_type = m_type;
	copy->SetName(Name());
	return copy;
}

void CVornicEmitter::CreateDirectResourcesCopy(CVornicDocument*, unsigned int)
{
}

bool CVornicEmitter::WriteIntoArchive(CVornicArchiveBase* archive)
{
	int type = static_cast<int>(m_type);
	return CVornicSceneNode::WriteIntoArchive(archive) && archive->ReadWrite(type);
}

bool CVornicEmitter::ReadFromArchive(CVornicArchiveBase* archive)
{
	// Older files hold no emitter record at all (the gate reads the version of this archive).
	if (archive->Version() < kFirstVersion)
		return true;
	int type = 0;
	if (!CVornicSceneNode::ReadFromArchive(archive) || !archive->ReadWrite(type))
		return false;
	// The type is assigned after both reads succeed, so a failed read keeps the previous one.
	m_type = static_cast<eVornicEmitterType>(type);
	return true;
}

} // namespace Vornic
