// One catalog file read by the showroom, as it reads a local or downloaded catalog: the current
// layout and the older one that is read again as a whole.
#include "VornicJsonReader.h"
#include "VornicVRShowroomCatalog.h"
#include "VornicVRShowroomData.h"
#include "VornicVRShowroomResource.h"
#include "VornicVRShowroomViewers.h"

#include "FuzzFiles.h"
#include "ShowroomSandbox.h"

#include <QSet>

namespace
{
// What the reader made for the catalog: its logo, and its viewers (which a catalog of the current
// layout also hands to the data store under the catalog). The showroom keeps its catalogs for the
// whole run; here each is let go after its input.
void Release(CVornicVRShowroomCatalog& Catalog)
{
	CVornicVRShowroomData* Store = CVornicVRShowroomData::GetInstance(nullptr);
	QSet<CVornicVRShowroomViewers*> Viewers;
	for (CVornicVRShowroomViewers* Viewer : Catalog.GetCatalogViewersList() + Store->GetServerCatalogViewersList(&Catalog))
	{
		Viewers.insert(Viewer);
	}
	qDeleteAll(Viewers);
	Store->SetServerCatalogViewersList(&Catalog, {});
	delete Catalog.GetCatalogLogoResources();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	VornicFuzz::StartShowroomSandbox();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
	const QString Folder = QString::fromStdString(VornicFuzz::Folder());
	CVornicJsonReader Reader;
	for (const bool bOlderLayout : {false, true})
	{
		CVornicVRShowroomCatalog Catalog;
		const bool bRead = bOlderLayout ? Reader.RearrangeLocalCatalog(Bytes, &Catalog, Folder) : Reader.ReadCatalog(Bytes, &Catalog, Folder);
		if (bRead)
		{
			Catalog.GetCatalogPath();
			Release(Catalog);
		}
	}
	VornicFuzz::SettleShowroom();
	return 0;
}
