/*
 * Creates image entities and archives their size after the base entity's data, width before height
 * in both directions.
 */
#include "VornicImage.h"

#include "VornicArchiveBase.h"
#include "VornicDocument.h"

namespace Vornic
{

CVornicImage* CVornicImage::Create(CVornicDocument* document)
{
	auto* image = new CVornicImage();
	image->Store(document);
	// The owner is asked for after Store; if there is none, no active image is set.
	if (CVornicDocument* owner = image->Document())
		owner->SetActiveImage(image);
	return image;
}

bool CVornicImage::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicEntity::WriteIntoArchive(archive) && archive->ReadWrite(m_width) && archive->ReadWrite(m_height);
}

bool CVornicImage::ReadFromArchive(CVornicArchiveBase* archive)
{
	return CVornicEntity::ReadFromArchive(archive) && archive->ReadWrite(m_width) && archive->ReadWrite(m_height);
}

} // namespace Vornic
