/*
 * Implements the annotation node, which wraps one annotation description and passes the questions
 * about bounds, copying and storage on to it. Create both allocates a node and stores it in a
 * document, and copying goes through Create as well.
 */
#include "VornicAnnotation.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

CVornicAnnotation* CVornicAnnotation::Create(CVornicDocument* document)
{
	CVornicAnnotation* annotation = new CVornicAnnotation();
	annotation->Store(document);
	return annotation;
}

CVornicAnnotation::CVornicAnnotation() = default;
CVornicAnnotation::~CVornicAnnotation() = default;

enumEntityType CVornicAnnotation::EntityType() const
{
	return eEntityType_ANNOTATION;
}

CVornicString CVornicAnnotation::EntityTypeName()
{
	return CVornicString(L"Annotation");
}

void CVornicAnnotation::SetBasicAnnotation(CVornicBasicAnnotation* annotation)
{
	m_basicAnnotation = annotation;
}

void CVornicAnnotation::ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mask)
{
	if (IsHidden() || IsDeleted())
		return;
	CVornicSceneNode::ListBoundingBoxes(out, mask);
	// A set annotation bit in the mask leaves the annotation's own box out rather than asking for
	// it.
	if ((mask & eEntityType_ANNOTATION) != 0 || !m_basicAnnotation)
		return;
	const CVornicBoundingBox box = m_basicAnnotation->BoundingBox();
	if (box.Min() < box.Max())
		out.push_back(box);
}

// Copies the description and the name alone; other node settings start at their defaults. The flag
// has no effect.
CVornicAnnotation* CVornicAnnotation::CreateDirectCopy(CVornicDocument* target, bool) const
{
	CVornicAnnotation* copy = Create(target);
	if (m_basicAnnotation)
		copy->SetBasicAnnotation(m_basicAnnotation->CreateCopy());
	copy->SetName(Name());
	return copy;
}

void CVornicAnnotation::CreateDirectResourcesCopy(CVornicDocument*, unsigned int)
{
}

bool CVornicAnnotation::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10200)
		return true;
	if (!archive.OnBegin())
		return true;
	// Calls the archivable root, not CVornicSceneNode, so no scene-node fields enter this record.
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	return archive.ReadWrite(m_basicAnnotation);
}

} // namespace Vornic
