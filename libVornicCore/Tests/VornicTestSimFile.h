// Saving the documents container to a .sim file and reading it back, as the round-trip tests do.
#pragma once

#include "VornicArchiveBase.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicReadArchive.h"
#include "VornicString.h"
#include "VornicWriteArchive.h"

#include <algorithm>
#include <string>
#include <vector>

namespace VornicTest
{

// Writes the container with the document active at the given version; the save bracket is undone
// afterwards. A failed write leaves no file (the archive is never finished).
inline bool SaveSimFile(Vornic::CVornicDocument* document, const std::string& path,
	unsigned int version = Vornic::CVornicArchiveBase::kCurrentVersion)
{
	using namespace Vornic;
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	container->SetActiveDocument(document);
	container->PrepareToWriteIntoArchive(version);
	bool ok = false;
	{
		CVornicWriteArchive archive{CVornicString(path.c_str())};
		archive.SetVersion(version);
		ok = container->WriteIntoArchive(&archive) && archive.Finish();
	}
	container->PrepareToWriteIntoArchiveUndo(version);
	return ok;
}

// Reads the file into the container; the documents it adds are appended to loaded (for the caller to
// destroy). Answers the active document, or null when the read fails.
inline Vornic::CVornicDocument* LoadSimFile(const std::string& path, std::vector<Vornic::CVornicDocument*>& loaded)
{
	using namespace Vornic;
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	std::vector<CVornicDocument*> before;
	container->ListDocuments(before);
	CVornicReadArchive archive{CVornicString(path.c_str())};
	if (!container->ReadFromArchive(&archive))
		return nullptr;
	std::vector<CVornicDocument*> after;
	container->ListDocuments(after);
	for (CVornicDocument* document : after)
		if (std::find(before.begin(), before.end(), document) == before.end())
			loaded.push_back(document);
	return container->ActiveDocument();
}

} // namespace VornicTest
