/*
 * Exercises the showroom's data layer without its windows: package and catalog records, the store
 * with its downloads and uploads, the JSON reader and writer, and the preferences. The store and
 * the signals container are singletons, so keys, counts, maps and settings left by one test are
 * visible to the next, and several tests put them back. Transfers go to a server inside the test,
 * and their outcome arrives as container signals, so listeners are attached before the call that
 * triggers them. Files land under the store's content folder or in folders made for the test.
 * Records hold plain pointers, so the resources they name must outlive their use.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "LocalHttpServer.h"
#include "ShowroomTestSupport.h"
#include "VornicConfinedPath.h"
#include "VornicDownloadJob.h"
#include "VornicJSONWriter.h"
#include "VornicSavedFile.h"
#include "VornicShowroomPreferences.h"
#include "VornicJsonReader.h"
#include "VornicVRShowroomCatalog.h"
#include "VornicVRShowroomData.h"
#include "VornicVRShowroomPackage.h"
#include "VornicVRShowroomResource.h"
#include "VornicVRShowroomSignalsContainer.h"
#include "VornicVRShowroomViewers.h"
#include "VornicZDecoder.h"

using namespace ShowroomTest;

namespace
{

// The application is created before the store, since this call may be the one that builds the
// singleton; later calls return the same object.
CVornicVRShowroomData* Store()
{
	App();
	return CVornicVRShowroomData::GetInstance(nullptr);
}

QByteArray Json(const QJsonObject& object)
{
	return QJsonDocument(object).toJson();
}

// Records point to their resources and viewers without owning them: whoever made them frees them
// (here the test, for what it or a reader created), once the records are no longer used.
struct FreeRecordsOf
{
	// The list is copied when the guard is built, so the guard has to be created after the record
	// was filled; resources added later would not be freed.
	explicit FreeRecordsOf(const CVornicVRShowroomPackage& package) : resources(package.GetPackageResources()) {}
	// The logo is wrapped in a list of one so that it is freed like the others. A catalog without
	// a logo is fine, because deleting a null pointer does nothing.
	explicit FreeRecordsOf(const CVornicVRShowroomCatalog& catalog)
		: resources({catalog.GetCatalogLogoResources()}), viewers(catalog.GetCatalogViewersList())
	{
	}
	// A guard declared after its record is destroyed before it. Use it just for records whose
	// resources and viewers are on the heap: a record that points to objects on the stack must not
	// get one.
	~FreeRecordsOf()
	{
		qDeleteAll(resources);
		qDeleteAll(viewers);
	}
	QList<CVornicVRShowroomResource*> resources;
	QList<CVornicVRShowroomViewers*> viewers;
};

} // namespace

TEST(ShowroomRecords, FieldRules)
{
	App();
	CVornicVRShowroomPackage package;
	// A new package does not have an empty ID but this text, so testing the ID for emptiness does
	// not reveal an unset one.
	EXPECT_EQ(package.GetPackageID(), "still empty");
	package.SetPackageTags({"VR", "", "Car"});
	// Tags are lower-cased and empty ones dropped when they are set.
	EXPECT_EQ(package.GetPackageTags(), (QList<QString> {"vr", "car"}));

	CVornicVRShowroomCatalog catalog;
	catalog.SetCatalogPath("a/../b");
	// The ".." is taken out and the slashes around it stay, which gives "a//b". The second read
	// shows that reading again changes nothing further.
	EXPECT_EQ(catalog.GetCatalogPath(), "a//b");
	EXPECT_EQ(catalog.GetCatalogPath(), "a//b");
	EXPECT_EQ(catalog.GetPackageLikes("p"), 0);
	catalog.SetCatalogPackages({"x", "y", "x"});
	catalog.DeletePackage("x");
	// Deleting removes the first occurrence and no more: x, y, x becomes y, x.
	EXPECT_EQ(catalog.GetCatalogPackages(), (QList<QString> {"y", "x"}));

	CVornicVRShowroomResource logo;
	CVornicVRShowroomViewers viewer;
	catalog.SetCatalogLogoResources(&logo);
	catalog.SetCatalogViewersList({&viewer});
	catalog.SetCatalogOwner("me");
	// The caller owns the copy. It shares the logo pointer with its source, so the logo must not
	// be freed through both, and it starts without viewers and owner.
	std::unique_ptr<CVornicVRShowroomCatalog> copy(catalog.CopyCatalog());
	EXPECT_EQ(copy->GetCatalogLogoResources(), &logo);
	EXPECT_TRUE(copy->GetCatalogViewersList().isEmpty());
	EXPECT_TRUE(copy->GetCatalogOwner().isEmpty());

	CVornicVRShowroomResource a, b, c;
	a.SetResourceID("1");
	b.SetResourceID("2");
	// Deliberately the same ID as the first resource, to show how duplicates are handed out.
	c.SetResourceID("1");
	package.AddResource(&a, true);
	package.AddResource(&b, true);
	package.AddResource(&c, false);
	EXPECT_EQ(package.GetResourse("2"), &b);
	EXPECT_EQ(package.GetResourse("9"), nullptr);
	// Every ID asked for yields one further match: asking for "1" twice gives the two resources in
	// the order they were added, asking once gives just the first.
	EXPECT_EQ(package.GetListOfResources({"1", "1"}), (QList<CVornicVRShowroomResource*> {&a, &c}));
	EXPECT_EQ(package.GetListOfResources({"1"}), (QList<CVornicVRShowroomResource*> {&a}));
}

TEST(ShowroomSignals, OneContainerAndTheStoresRelays)
{
	// The store has to exist first, because it makes the connections between the container's
	// signals that are tested here.
	Store();
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	QObject other;
	// The parent matters at creation alone; a later call with another parent returns the existing
	// container and leaves its parent as it was.
	EXPECT_EQ(CVornicVRShowroomSignalsContainer::GetInstance(&other), container);
	EXPECT_EQ(container->parent(), nullptr);

	// The store's joins relay a missing catalog to the tag button, and that one to the package button.
	QSignalSpy tag(container, &CVornicVRShowroomSignalsContainer::currentTagButtonIsNULL);
	QSignalSpy package(container, &CVornicVRShowroomSignalsContainer::currentPackageButtonIsNULL);
	QSignalSpy comboBox(container, &CVornicVRShowroomSignalsContainer::startModifyingComboBoxList);
	// One signal runs down the chain: no catalog means no tag button, and that means no package
	// button. Emitting the middle signal afterwards raises the last two counts to 2 and shows that
	// the chain can be entered there.
	emit container->currentCatalogIsNULL();
	EXPECT_EQ(tag.count(), 1);
	EXPECT_EQ(package.count(), 1);
	emit container->currentTagButtonIsNULL();
	EXPECT_EQ(tag.count(), 2);
	EXPECT_EQ(package.count(), 2);
	emit container->startSearchingForNetworkCatalogs();
	EXPECT_EQ(comboBox.count(), 1);

	QSignalSpy ability(container, &CVornicVRShowroomSignalsContainer::checkTheAbilityToUpload);
	// Arguments left out are filled from the signal's defaults, so a listener receives all three
	// values in either case.
	emit container->checkTheAbilityToUpload();
	emit container->checkTheAbilityToUpload(true, "big");
	ASSERT_EQ(ability.count(), 2);
	EXPECT_EQ(ability[0], (QVariantList {false, QString(), QString()}));
	EXPECT_EQ(ability[1], (QVariantList {true, QString("big"), QString()}));
}

TEST(ShowroomDataStore, ResourcesAlreadyOnDiskAndCompletionsWithoutAJob)
{
	CVornicVRShowroomData* store = Store();
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	CVornicVRShowroomPackage package;
	package.SetPackageID("on-disk");
	CVornicVRShowroomResource resource;
	resource.SetResourceID("picture");
	resource.SetResourceType("png");
	resource.SetResourceLink("http://127.0.0.1:1/never-fetched.png");
	const QString folder = store->GetContentDirectory() + "/Shared Packages/on-disk";
	ASSERT_TRUE(QDir().mkpath(folder));
	// An empty file is enough, because the download is skipped on the file's existence and not on
	// its content.
	QFile file(folder + "/picture.png");
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.close();

	// A file already there ends the loading progress at once and leaves the record alone.
	QSignalSpy ended(container, &CVornicVRShowroomSignalsContainer::endTheProgressBarForLoading);
	// Set to false first, so that the true read below must come from the call.
	store->SetDownloadComplete(false);
	store->downloadResource(&package, &resource);
	EXPECT_EQ(ended.count(), 1);
	EXPECT_TRUE(store->GetDownloadComplete());
	// A finished download replaces the link with the local path, so the unchanged link shows that
	// nothing was fetched.
	EXPECT_EQ(resource.GetResourceLink(), "http://127.0.0.1:1/never-fetched.png");

	// Names that would reach the same file through ".." are refused: nothing is found, nothing fetched.
	ASSERT_TRUE(QDir().mkpath(folder + "/x."));
	// The third case needs the folder "x.": ID "x", a dot and type "/../picture.png" join to
	// "x./../picture.png", which leads back to the existing picture. All three cases would thus
	// find the file if the names were joined unchecked.
	struct Named
	{
		const char* package;
		const char* resource;
		const char* type;
	};
	for (const Named& n : {Named {"on-disk/../on-disk", "picture", "png"}, Named {"on-disk", "../on-disk/picture", "png"},
			 Named {"on-disk", "x", "/../picture.png"}})
	{
		CVornicVRShowroomPackage escaping;
		escaping.SetPackageID(n.package);
		CVornicVRShowroomResource named;
		named.SetResourceID(n.resource);
		named.SetResourceType(n.type);
		named.SetResourceLink("http://127.0.0.1:1/never-fetched.png");
		store->downloadResource(&escaping, &named);
		// The count stays at the 1 from the valid call above; a second signal would mean that the
		// file had been found through the detour.
		EXPECT_EQ(ended.count(), 1) << n.package << " " << n.resource << " " << n.type;
	}

	// A completion that no download job sent only re-enables the background, after a failure notice
	// when it reports failure.
	QStringList order;
	// The listener is the context of both connections and is declared after the list, so it is
	// destroyed first. The connections end with it, and the container, which lives on, cannot call
	// into a list that is gone.
	QObject listener;
	QObject::connect(container, &CVornicVRShowroomSignalsContainer::downloadingFailed, &listener, [&order]() { order << "failed"; });
	QObject::connect(container, &CVornicVRShowroomSignalsContainer::enableTheBackground, &listener, [&order]() { order << "enabled"; });
	store->downloadComplete(true, "done");
	EXPECT_EQ(order, (QStringList {"enabled"}));
	order.clear();
	store->downloadComplete(false, "lost");
	EXPECT_EQ(order, (QStringList {"failed", "enabled"}));
	EXPECT_EQ(ended.count(), 1);
	// Completions that start no viewer leave no process behind (each made one that lived as long as
	// the store).
	EXPECT_TRUE(store->findChildren<QProcess*>().isEmpty());
	// The content folder is shared by the tests, so the picture is removed again.
	QDir(folder).removeRecursively();
}

TEST(ShowroomDataStore, ADownloadedSceneArchiveIsUnpackedLinkedAndOpened)
{
	CVornicVRShowroomData* store = Store();
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	const QString work = NewFolder("scenedownload");
	ASSERT_TRUE(WriteFile(work + "/staging/scene-res.vrsim", "scene"));
	Vornic::CVornicZDecoder zip;
	ASSERT_TRUE(zip.CreateZip(V(work + "/scene.vrzim")));
	ASSERT_TRUE(zip.AddToZip(V(work + "/staging/scene-res.vrsim"), false, Vornic::eCompressionType_Default, false));
	ASSERT_TRUE(zip.CloseZip());
	const QByteArray archive = ReadFile(work + "/scene.vrzim");
	// The handler holds the archive by reference, so the archive is declared before the server and
	// outlives it. Every request gets the same bytes, whatever its path.
	LocalHttpServer server([&archive](const LocalRequest&) { return LocalHttpServer::Response(200, archive); });

	// The viewer stand-in writes the argument it was started with, beside the record and then under
	// its name, so that the record is whole once it is there (the shell's redirection makes it empty
	// first).
	const QString viewer = work + "/viewer.sh";
	ASSERT_TRUE(WriteFile(viewer, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + work.toUtf8() + "/args.part\" && mv \"" + work.toUtf8() + "/args.part\" \""
		+ work.toUtf8() + "/args.txt\"\n"));
	// Without the execute permission the script could not be started as the viewer.
	QFile::setPermissions(viewer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
	store->setUnrealViewerPath(viewer);
	store->SetNetworkCatalogPackagesNumber(1);

	// The store counts downloads per package object and keeps it as a key: a package of its own,
	// left alive, not a reused address.
	auto* owned = new CVornicVRShowroomPackage();
	CVornicVRShowroomPackage& package = *owned;
	package.SetPackageID("downloaded-scene");
	CVornicVRShowroomResource resource;
	resource.SetResourceID("scene-res");
	// The resource's type names the scene while its link names the archive; the type must still be
	// the scene's after unpacking.
	resource.SetResourceType("vrsim");
	resource.SetResourceLink(server.url("/scene.vrzim"));
	package.AddResource(&resource, true);

	// The spies are attached before the download starts, so that no signal can be missed.
	QSignalSpy enabled(container, &CVornicVRShowroomSignalsContainer::enableTheBackground);
	QSignalSpy ended(container, &CVornicVRShowroomSignalsContainer::endTheProgressBarForLoading);
	store->downloadResource(&package, &resource);
	ASSERT_TRUE(enabled.wait(15000));

	// Fetched as the archive, unpacked beside it, and linked to the scene it holds.
	const QString folder = store->GetContentDirectory() + "/Shared Packages/downloaded-scene";
	EXPECT_EQ(resource.GetResourceType(), "vrsim");
	// The record is changed in place: the web address gives way to the unpacked file's full path,
	// and the second form is the same path without the content folder.
	EXPECT_EQ(resource.GetResourceLink(), folder + "/scene-res.vrsim");
	EXPECT_EQ(resource.GetResLinkWithoutDirectory(), "Shared Packages/downloaded-scene/scene-res.vrsim");
	EXPECT_EQ(ReadFile(folder + "/scene-res.vrsim"), "scene");
	EXPECT_TRUE(QFileInfo::exists(folder + "/downloaded-scene.json"));
	EXPECT_EQ(ended.count(), 1);
	// The viewer runs as a process of its own, so its file may appear some time after the signal
	// and has to be waited for.
	EXPECT_TRUE(QTest::qWaitFor([&work]() { return QFileInfo::exists(work + "/args.txt"); }, 10000));
	EXPECT_EQ(ReadFile(work + "/args.txt"), ("-scene=" + folder + "/scene-res.vrsim").toUtf8());
	// The ended download's job and the viewer's process that ended go (each stayed for the store's
	// life, one of each per download).
	EXPECT_TRUE(QTest::qWaitFor([store]() {
		// Objects given to deleteLater() stay children of the store until their delete event is
		// handled, so those events are sent on every round of the wait.
		QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
		return store->findChildren<Vornic::CVornicDownloadJob*>().isEmpty() && store->findChildren<QProcess*>().isEmpty();
	}, 10000));
	// The store outlives this test, and with the path left in place later tests would start this
	// script as their viewer.
	store->setUnrealViewerPath(QString());
	// Removed so that the scene is not found already on disk another time. The package, which
	// stays alive, then lets go of the resource on this stack.
	QDir(folder).removeRecursively();
	package.SetPackageResources({});
}

// Each completion that leaves no archive pending counts the catalog's packages down; the package's
// file is written once, after the last of its downloads.
TEST(ShowroomDataStore, APackageFileIsWrittenOnceItsLastDownloadHasEnded)
{
	CVornicVRShowroomData* store = Store();
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	LocalHttpServer server([](const LocalRequest&) { return LocalHttpServer::Response(200, "picture"); });
	const QString folder = store->GetContentDirectory() + "/Shared Packages/three-pictures";
	// Pictures left over from an earlier run would count as already downloaded, and the expected
	// sequence of completions would not come about.
	QDir(folder).removeRecursively();
	store->SetNetworkCatalogPackagesNumber(3);
	// The store keys its counts by the package object: one of its own, left alive.
	auto* package = new CVornicVRShowroomPackage();
	package->SetPackageID("three-pictures");
	// Declared in the test because the store works on the records themselves; they have to stay
	// alive until the last completion has been seen.
	CVornicVRShowroomResource pictures[3];
	for (int i = 0; i < 3; ++i)
	{
		pictures[i].SetResourceID(QString("p%1").arg(i));
		pictures[i].SetResourceType("png");
		pictures[i].SetResourceLink(server.url(QString("/p%1.png").arg(i)));
		package->AddResource(&pictures[i], true);
	}

	// At each completion: whether the package's file is there, and the packages still to come.
	QList<QPair<bool, int>> seen;
	QObject listener;
	// Runs inside the signal, so it records the state at the moment of each completion. Looking
	// after the wait would show the final state alone.
	QObject::connect(container, &CVornicVRShowroomSignalsContainer::enableTheBackground, &listener, [&]() {
		seen.append({QFileInfo::exists(folder + "/three-pictures.json"), store->GetNetworkCatalogPackagesNumber()});
	});
	QSignalSpy ended(container, &CVornicVRShowroomSignalsContainer::endTheProgressBarForLoading);
	for (CVornicVRShowroomResource& picture : pictures)
		store->downloadResource(package, &picture);
	ASSERT_TRUE(QTest::qWaitFor([&seen]() { return seen.size() == 3; }, 15000));
	// The count goes from 3 to 2, 1 and 0. The package's file is absent for the first two
	// completions and already written when the third one is signalled. The order in which the
	// pictures arrive does not matter.
	EXPECT_EQ(seen, (QList<QPair<bool, int>> {{false, 2}, {false, 1}, {true, 0}}));
	// The loading progress ends once for the whole set, not once per picture.
	EXPECT_EQ(ended.count(), 1);
	EXPECT_EQ(pictures[1].GetResourceLink(), folder + "/p1.png");
	EXPECT_EQ(pictures[1].GetResLinkWithoutDirectory(), "Shared Packages/three-pictures/p1.png");
	EXPECT_EQ(ReadFile(folder + "/p2.png"), "picture");
	package->SetPackageResources({});
	QDir(folder).removeRecursively();
}

TEST(ShowroomDataStore, LogoUploadsWithoutAFileReportFailurePerCatalog)
{
	CVornicVRShowroomData* store = Store();
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	QSignalSpy added(container, &CVornicVRShowroomSignalsContainer::SendAddNewCatalogRequest);
	QSignalSpy failed(container, &CVornicVRShowroomSignalsContainer::uploadingFailed);
	CVornicVRShowroomResource logo;
	// Nothing exists at this path, so both uploads fail before anything could be sent.
	logo.SetResourcePath("/Private Catalogs/none/missing.png");
	CVornicVRShowroomCatalog first;
	CVornicVRShowroomCatalog second;
	first.SetCatalogLogoResources(&logo);
	second.SetCatalogLogoResources(&logo);
	store->UploadResourceOnServer(&first);
	store->UploadResourceOnServer(&second);
	// A null catalog is ignored: it adds no third failure to the two expected.
	store->UploadResourceOnServer(nullptr);
	// Failures may be delivered through the event loop, so it is turned until both are in. The
	// bound of 100 rounds keeps a lost signal from blocking the test.
	for (int round = 0; round < 100 && failed.count() < 2; ++round)
		QCoreApplication::processEvents();
	// Nothing was uploaded, so no catalog is announced to the server.
	EXPECT_EQ(failed.count(), 2);
	EXPECT_EQ(added.count(), 0);
	// The catalogs let go of the logo, which belongs to this test's stack and not to them.
	first.SetCatalogLogoResources(nullptr);
	second.SetCatalogLogoResources(nullptr);
}

TEST(ShowroomDataStore, ALogoPathLeavingTheContentFolderIsNeverUploaded)
{
	CVornicVRShowroomData* store = Store();
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	// The server would accept an upload and keeps a list of what it was asked, so an empty list at
	// the end means that nothing was sent.
	LocalHttpServer server([](const LocalRequest&) { return LocalHttpServer::Response(200, QByteArray()); });
	{
		// The endpoint setting directs uploads to the local server. The block ends the settings
		// object's life, which writes the value out before the store needs it.
		QSettings settings(QSettings::UserScope, "Vornic", "Vornic VR Showroom");
		settings.setValue("ObjectStoreEndpoint", server.url(""));
	}
	const QString outside = NewFolder("logo-outside");
	ASSERT_TRUE(WriteFile(outside + "/logo.png", "private picture"));
	const QString relative = QDir(store->GetContentDirectory() + "/Private Catalogs").relativeFilePath(outside + "/logo.png");
	// Confirms that the case is a real one: the path has to climb out of the catalogs folder for
	// the refusal to mean anything.
	ASSERT_TRUE(relative.startsWith("../"));
	// With credentials and a bucket in place, a missing login cannot be what stops the upload.
	store->SetAccessKey("local-key");
	store->SetSecretAccessKey("local-secret");
	store->SetBucketName("bucket-a");
	// The folder must exist, since a path such as "folder/../x" cannot be resolved through a
	// folder that is not there, and the upload would then fail for that reason instead.
	QDir().mkpath(store->GetContentDirectory() + "/Private Catalogs");
	CVornicVRShowroomResource logo;
	logo.SetResourcePath("/Private Catalogs/" + relative);
	CVornicVRShowroomCatalog catalog;
	catalog.SetCatalogLogoResources(&logo);
	QSignalSpy failed(container, &CVornicVRShowroomSignalsContainer::uploadingFailed);
	store->UploadResourceOnServer(&catalog);
	EXPECT_TRUE(failed.wait(10000));
	EXPECT_TRUE(server.requests.isEmpty());
	catalog.SetCatalogLogoResources(nullptr);
	// The store is shared, so the credentials are taken back before the next test.
	store->SetAccessKey(QString());
	store->SetSecretAccessKey(QString());
	store->SetBucketName(QString());
}

TEST(ShowroomDataStore, EachUploadCompletionAnnouncesItsOwnCatalog)
{
	CVornicVRShowroomData* store = Store();
	CVornicVRShowroomSignalsContainer* container = CVornicVRShowroomSignalsContainer::GetInstance(nullptr);
	LocalHttpServer server([](const LocalRequest&) { return LocalHttpServer::Response(200, QByteArray()); });
	{
		QSettings settings(QSettings::UserScope, "Vornic", "Vornic VR Showroom");
		settings.setValue("ObjectStoreEndpoint", server.url(""));
	}
	store->SetAccessKey("local-key");
	store->SetSecretAccessKey("local-secret");
	store->SetBucketName("bucket-a");
	// One logo really exists and the other does not, so the two uploads end in different ways and
	// at different times.
	ASSERT_TRUE(WriteFile(store->GetContentDirectory() + "/Private Catalogs/real/logo.png", "picture"));
	CVornicVRShowroomResource present;
	present.SetResourcePath("/Private Catalogs/real/logo.png");
	CVornicVRShowroomResource missing;
	missing.SetResourcePath("/Private Catalogs/none/logo.png");
	CVornicVRShowroomCatalog uploaded;
	CVornicVRShowroomCatalog failing;
	uploaded.SetCatalogLogoResources(&present);
	failing.SetCatalogLogoResources(&missing);
	QSignalSpy added(container, &CVornicVRShowroomSignalsContainer::SendAddNewCatalogRequest);
	QSignalSpy failed(container, &CVornicVRShowroomSignalsContainer::uploadingFailed);
	// The real upload starts first and ends last; the missing file's failure comes back at once.
	store->UploadResourceOnServer(&uploaded);
	store->UploadResourceOnServer(&failing);
	// Waits for the sum of both outcomes, so the test does not depend on which arrives first.
	EXPECT_TRUE(QTest::qWaitFor([&]() { return added.count() + failed.count() >= 2; }, 10000));
	EXPECT_EQ(failed.count(), 1);
	ASSERT_EQ(added.count(), 1);
	// The signal carries the catalog it is about. A store that remembered just the catalog of the
	// latest call would announce the failing one here.
	EXPECT_EQ(added.at(0).at(0).value<CVornicVRShowroomCatalog*>(), &uploaded);
	uploaded.SetCatalogLogoResources(nullptr);
	failing.SetCatalogLogoResources(nullptr);
	store->SetAccessKey(QString());
	store->SetSecretAccessKey(QString());
	store->SetBucketName(QString());
}

TEST(ShowroomDataStore, DefaultsAndBookkeeping)
{
	CVornicVRShowroomData* store = Store();
	EXPECT_TRUE(store->GetContentDirectory().endsWith("/data/Showroom")) << store->GetContentDirectory().toStdString();
	EXPECT_TRUE(QFileInfo(store->GetContentDirectory()).isDir());
	EXPECT_EQ(store->GetStructureVersion(), "2.0");
	// The token of a user who is not logged in is the text "0" and not an empty string.
	EXPECT_EQ(store->GetAccessToken(), "0");
	const QString guid = store->GetNewGuid();
	// Lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12, without the braces that Qt
	// puts around a UUID by default.
	EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$").match(guid).hasMatch());
	EXPECT_NE(guid, store->GetNewGuid());

	CVornicVRShowroomCatalog catalog;
	CVornicVRShowroomPackage package;
	package.SetPackageID("pkg-1");
	// Other tests may have left packages in the shared list, so its growth is checked and not its
	// size.
	const qsizetype before = store->GetListofPackages().size();
	EXPECT_TRUE(catalog.AddPackage(&package));
	// Adding the same package again is refused and leaves both lists alone: the catalog keeps one
	// ID, and the store has gained one package, not two.
	EXPECT_FALSE(catalog.AddPackage(&package));
	EXPECT_EQ(catalog.GetCatalogPackages(), (QList<QString> {"pkg-1"}));
	EXPECT_EQ(store->GetListofPackages().size(), before + 1);

	store->AddEditedPrivateCatalog(&catalog);
	store->AddEditedPrivateCatalog(&catalog);
	// The edited catalogs behave like a set: adding one twice keeps a single entry, so one
	// deletion is enough to empty the list.
	EXPECT_EQ(store->GetListOfEditedPrivateCatalog().size(), 1);
	store->DeleteEditedPrivateCatalog(&catalog);
	EXPECT_TRUE(store->GetListOfEditedPrivateCatalog().isEmpty());
	EXPECT_FALSE(store->GetIfCatalogOwner("nobody"));
	EXPECT_EQ(store->GetMapPackageGuidToPackage("nothing"), nullptr);

	CVornicVRShowroomViewers viewer;
	EXPECT_TRUE(viewer.GetViwerCatalogList("absent").isEmpty());
	// Asking for an unknown catalog must not insert an empty entry as a side effect, which a
	// lookup by operator[] on a map would do.
	EXPECT_FALSE(store->GetMapCatalogsToViewersEmail().contains("absent"));
	viewer.SetViwerCatalogList("cat", QList<QString> {"a@b"});
	EXPECT_EQ(viewer.GetViwerCatalogList("cat"), (QList<QString> {"a@b"}));
	// A viewer's catalog list is kept in the store's map, so what is set through the viewer can be
	// read through the store.
	EXPECT_EQ(store->GetMapCatalogsToViewersEmail().value("cat"), (QList<QString> {"a@b"}));

	EXPECT_TRUE(VornicConfinedPath::IsSafeFileIdentifier("a.B_c-9"));
	// An identifier becomes part of a file name, so the empty name, the two dot names, both kinds
	// of slash and the space are refused, while dots inside a name are allowed.
	for (const char* bad : {"", ".", "..", "a/b", "a\\b", "../x", "a b"})
		EXPECT_FALSE(VornicConfinedPath::IsSafeFileIdentifier(bad)) << bad;
}

// Packing a folder reports failure when a file cannot be added (the disk fills: the archive's part
// file is the full device) or when the archive cannot take its place (a folder stands there), also
// for an empty folder name, which otherwise packs an empty archive.
TEST(ShowroomDataStore, APackThatFailsReportsFailure)
{
	CVornicVRShowroomData* store = Store();
	const QString base = NewFolder("storepack");
	// Bytes that do not deflate, more than the writer buffers, so that adding them meets the full disk.
	QByteArray noise;
	// A small generator with a fixed seed gives the same bytes on every run. Its 32-bit state
	// wraps around, and the top byte of each state is taken until 512 KiB are reached.
	for (uint32_t seed = 7; noise.size() < 512 * 1024;)
		noise.append(char((seed = seed * 1103515245u + 12345u) >> 24));
	ASSERT_TRUE(WriteFile(base + "/scene/a.json", "{}") && WriteFile(base + "/scene/noise.bin", noise));
	// A folder that has something in it cannot be replaced by renaming a file onto it.
	ASSERT_TRUE(QDir().mkpath(base + "/taken.zip/inside"));
	struct FCase
	{
		const char* what;
		QString archive;
		QString folder;
		bool packed;
	};
	// Writes to /dev/full fail as on a disk without space. The archive is first written to its
	// part file, so a link under that name leads the writes there. Where the link cannot be made,
	// this case is skipped.
	const bool full = QFile::link("/dev/full", VornicSavedFile::PartFileOf(base + "/full.zip"));
	const FCase cases[] = {
		{"the disk fills", base + "/full.zip", base + "/scene", false},
		{"a folder stands at the archive's path", base + "/taken.zip", base + "/scene", false},
		{"an empty folder name and a folder at the archive's path", base + "/taken.zip", QString(), false},
		{"an empty folder name", base + "/empty.zip", QString(), true},
		{"a folder that packs", base + "/scene.zip", base + "/scene", true},
	};
	for (const FCase& c : cases)
	{
		if (!full && c.archive.endsWith("/full.zip"))
			continue;
		Vornic::CVornicString archive = V(c.archive);
		Vornic::CVornicString folder = V(c.folder);
		EXPECT_EQ(store->CreateZip(archive, folder, true), c.packed) << c.what;
		// The result and the disk must agree: an archive stands at its path exactly when success
		// was reported, and a failed pack leaves no half-written one.
		EXPECT_EQ(QFileInfo(c.archive).isFile(), c.packed) << c.what;
	}
	// A failed pack must also clear its part file. The System filter makes the listing include
	// special files, such as the link to the device.
	EXPECT_TRUE(QDir(base).entryList({"*.part"}, QDir::AllEntries | QDir::System).isEmpty());
}

TEST(ShowroomPackageVersion, LastMatchedResourceDecides)
{
	App();
	// Builds the smallest file the version check reads: the IDs under "Package" and the resource
	// records beside it.
	auto make = [](QJsonArray ids, QJsonArray resources) {
		QJsonObject package;
		package.insert("ResourcesID", ids);
		QJsonObject root;
		root.insert("Package", package);
		root.insert("Resources", resources);
		return Json(root);
	};
	QJsonObject r5 {{"GUID", "a"}, {"Version", "5"}};
	QJsonObject r7 {{"GUID", "b"}, {"Version", "7"}};
	// Both resources match, and the later one replaces the earlier one's 5 with 7. With "b"
	// missing from the records, the next check keeps the 5.
	EXPECT_EQ(CVornicJsonReader::readPackageVersion(make({"a", "b"}, {r5, r7})), 7);
	EXPECT_EQ(CVornicJsonReader::readPackageVersion(make({"a", "b"}, {r5})), 5);
	// The version has to be a number as a whole; "12x" is not cut down to 12 but counts as 0.
	EXPECT_EQ(CVornicJsonReader::readPackageVersion(make({"a"}, {QJsonObject {{"GUID", "a"}, {"Version", "12x"}}})), 0);
	// A "GUID" that is present but empty is not replaced by "ID" here, so nothing matches and the
	// result is 0.
	EXPECT_EQ(CVornicJsonReader::readPackageVersion(make({"a"}, {QJsonObject {{"GUID", ""}, {"ID", "a"}, {"Version", "3"}}})), 0);
	// An identity that is no string reads as the empty text, on either side: the two match.
	const QJsonArray numberedGuid {QJsonObject {{"GUID", "x"}, {"Version", "5"}}, QJsonObject {{"GUID", 9}, {"Version", "6"}}};
	EXPECT_EQ(CVornicJsonReader::readPackageVersion(make({4}, numberedGuid)), 6);
	// Empty and malformed input give 0 as well, so a caller cannot tell them from a package
	// without a version.
	EXPECT_EQ(CVornicJsonReader::readPackageVersion(QByteArray()), 0);
	EXPECT_EQ(CVornicJsonReader::readPackageVersion("{not json"), 0);
}

TEST(ShowroomPackageFiles, WriteThenReadRoundTrip)
{
	CVornicVRShowroomData* store = Store();
	const QString content = store->GetContentDirectory();
	const QString source = NewFolder("pkgsrc");
	WriteFile(source + "/scene.vrsim", "scene");

	CVornicVRShowroomPackage package;
	package.SetPackageID("pkg-roundtrip");
	package.SetPackageTitle("Line\nand \\ slash");
	package.SetPackageDescription("desc");
	package.SetPackagePublisher("pub");
	package.SetPackageDate("2026-01-01");
	package.SetPackageImageID("img");
	package.SetPackageVersion("3");
	package.SetPackageTags({"Car"});
	package.SetPackageLikes(12);
	package.SetPackageDownloads(34);
	// Both resources are on the heap because a guard takes them over further down.
	auto* local = new CVornicVRShowroomResource();
	local->SetResourceID("res1");
	local->SetResourceType("vrsim");
	local->SetResourceVersion("160005");
	// This link points outside the content folder, so writing the package has to copy the scene
	// into the package's own folder under the resource's ID.
	local->SetResourceLink(source + "/scene.vrsim");
	local->SetResourceHaveMetaData(true);
	local->SetBoundingBoxMin({0.0, 1.0, 2.0});
	local->SetBoundingBoxMax({3.0, 4.0, 5.0});
	auto* remote = new CVornicVRShowroomResource();
	remote->SetResourceID("res2");
	remote->SetResourceType("vrzim");
	remote->SetResourceLink("https://cdn.example/res2.vrzim");
	remote->SetResLinkWithoutDirectory("https://cdn.example/res2.vrzim");
	package.AddResource(local, true);
	package.AddResource(remote, true);

	CVornicJSONWriter writer;
	EXPECT_TRUE(writer.WritePackage(&package, false));
	const QString file = content + "/Shared Packages/pkg-roundtrip/pkg-roundtrip.json";
	ASSERT_TRUE(QFileInfo::exists(file));
	EXPECT_EQ(ReadFile(content + "/Shared Packages/pkg-roundtrip/res1.vrsim"), "scene");
	// Writing also updates the record: the resource now carries the path of its copy, relative to
	// the content folder.
	EXPECT_EQ(local->GetResLinkWithoutDirectory(), "Shared Packages/pkg-roundtrip/res1.vrsim");

	CVornicJsonReader reader;
	CVornicVRShowroomPackage back;
	const FreeRecordsOf written(package);
	ASSERT_TRUE(reader.ReadcatPackages(ReadFile(file), &back, content));
	const FreeRecordsOf read(back);
	EXPECT_EQ(back.GetPackageID(), "pkg-roundtrip");
	// Line breaks and backslashes must survive the trip through the file unchanged.
	EXPECT_EQ(back.GetPackageTitle(), "Line\nand \\ slash");
	EXPECT_EQ(back.GetPackageTags(), (QList<QString> {"car"}));
	EXPECT_EQ(back.GetPackageLikes(), 12);
	EXPECT_EQ(back.GetPackageDownloads(), 34);
	EXPECT_EQ(back.GetPackageResourcesID(), (QList<QString> {"res1", "res2"}));
	ASSERT_EQ(back.GetPackageResources().size(), 2);
	CVornicVRShowroomResource* first = back.GetPackageResources()[0];
	// The file holds the relative path; the reader puts the folder it was given in front. The
	// remote resource's address below is kept without one.
	EXPECT_EQ(first->GetResourceLink(), content + "/Shared Packages/pkg-roundtrip/res1.vrsim");
	EXPECT_TRUE(first->IsResourceHaveMetaData());
	EXPECT_EQ(first->GetBoundingBoxMax(), (QList<QVariant> {3.0, 4.0, 5.0}));
	EXPECT_EQ(back.GetPackageResources()[1]->GetResourceLink(), "https://cdn.example/res2.vrzim");
	EXPECT_FALSE(back.GetPackageResources()[1]->IsResourceHaveMetaData());
	// Both resources match, but the last one, res2, was given no version and so decides for 0.
	// Neither res1's 160005 nor the package's own "3" is taken.
	EXPECT_EQ(CVornicJsonReader::readPackageVersion(ReadFile(file)), 0);

	QDir().mkpath(content + "/BackUp");
	EXPECT_TRUE(CVornicJsonReader::backupReady(&back));
	// The second call finds a backup already there and has to succeed all the same.
	EXPECT_TRUE(CVornicJsonReader::backupReady(&back));
	EXPECT_TRUE(QFileInfo::exists(content + "/BackUp/pkg-roundtripBackUp.json"));
}

// The package file of a scene the viewer saved (Tests/Fixtures/Packages, which the viewer's own
// tests write and read): the scene's bounds on its resource, corners as [X, Y, Z] arrays, are read
// and written back as they stand, so the viewer finds them again in the file the showroom saves.
TEST(ShowroomPackageFiles, TheBoundsOfAViewerSavedSceneComeBackAsTheViewerWroteThem)
{
	CVornicVRShowroomData* store = Store();
	const QString content = store->GetContentDirectory();
	const QByteArray saved = ReadFile(QString(VORNIC_SOURCE_DIR) + "/Tests/Fixtures/Packages/saved-scene.json");
	ASSERT_FALSE(saved.isEmpty());
	const QString id = "5A1E0000-0000-0000-0000-000000000001";
	const QString folder = content + "/Shared Packages/" + id;
	ASSERT_TRUE(WriteFile(folder + "/5CE00000-0000-0000-0000-000000000002.vrsim", "scene"));
	ASSERT_TRUE(WriteFile(folder + "/1A6E0000-0000-0000-0000-000000000003.png", "png"));

	CVornicJsonReader reader;
	CVornicVRShowroomPackage package;
	ASSERT_TRUE(reader.ReadcatPackages(saved, &package, content));
	const FreeRecordsOf read(package);
	ASSERT_EQ(package.GetPackageResources().size(), 2);
	const CVornicVRShowroomResource* scene = package.GetPackageResources()[0];
	ASSERT_TRUE(scene->IsResourceHaveMetaData());
	EXPECT_EQ(scene->GetBoundingBoxMin(), (QList<QVariant> {1.5, -0.5, 0.0}));
	// The maximum's X of -2.5 lies below the minimum's 1.5. The corners are passed on as stored
	// and must not be sorted or corrected.
	EXPECT_EQ(scene->GetBoundingBoxMax(), (QList<QVariant> {-2.5, 1.0, 3.0}));
	EXPECT_FALSE(package.GetPackageResources()[1]->IsResourceHaveMetaData());

	CVornicJSONWriter writer;
	ASSERT_TRUE(writer.WritePackage(&package, false));
	const QJsonObject original = QJsonDocument::fromJson(saved).object();
	const QJsonObject rewritten = QJsonDocument::fromJson(ReadFile(folder + "/" + id + ".json")).object();
	// Parsed values are compared and not bytes, so spacing and the order of keys may differ while
	// every value has to agree.
	EXPECT_EQ(rewritten.value("Resources"), original.value("Resources"));
	// The bounds belong to the scene's resource; a second copy at the top level of the file would
	// be wrong.
	EXPECT_FALSE(rewritten.contains("MetaData"));
}

TEST(ShowroomPackageFiles, ReaderUndoesMarkersAndFallsBackToId)
{
	App();
	// In stored texts "#$@" stands for a backslash and "@$#" for a line break. The description's
	// markers overlap, which makes the order of decoding visible.
	QJsonObject description {{"GUID", ""}, {"ID", "old-id"}, {"Title", "a#$@b@$#c"}, {"Description", "@$#$@"},
		{"Likes", 1.5}, {"Downloads", 5e9}, {"Tags", QJsonArray {"X#$@"}}};
	QJsonObject resource {{"ID", "r-old"}, {"Link", "../../etc/passwd"}, {"Type", "png"}, {"MetaData", QJsonObject()}};
	QJsonObject root {{"Package", description}, {"Resources", QJsonArray {resource}}};
	CVornicJsonReader reader;
	CVornicVRShowroomPackage package;
	ASSERT_TRUE(reader.ReadcatPackages(Json(root), &package, "/content"));
	const FreeRecordsOf read(package);
	EXPECT_EQ(package.GetPackageID(), "old-id");
	EXPECT_EQ(package.GetPackageTitle(), "a\\b\nc");
	// The backslash marker is undone first: "@$#$@" ends in "#$@" and becomes "@$\". Decoding the
	// line break first would give a line break followed by "$@".
	EXPECT_EQ(package.GetPackageDescription(), "@$\\");
	// Counts must be whole numbers that fit an int: 1.5 has a fraction and 5e9 is above
	// 2147483647, so both are read as 0 and are not rounded or cut.
	EXPECT_EQ(package.GetPackageLikes(), 0);
	EXPECT_EQ(package.GetPackageDownloads(), 0);
	EXPECT_EQ(package.GetPackageTags(), (QList<QString> {"x\\"}));
	ASSERT_EQ(package.GetPackageResources().size(), 1);
	EXPECT_EQ(package.GetPackageResources()[0]->GetResourceID(), "r-old");
	// The link climbs out of the content folder, so it is dropped while the resource itself stays
	// in the list. Code using resources must expect an empty link.
	EXPECT_TRUE(package.GetPackageResources()[0]->GetResourceLink().isEmpty());
	// An empty "MetaData" object holds no bounds and counts as none.
	EXPECT_FALSE(package.GetPackageResources()[0]->IsResourceHaveMetaData());
	EXPECT_FALSE(reader.ReadcatPackages(QByteArray(), &package, "/content"));
	EXPECT_FALSE(reader.ReadcatPackages("[broken", &package, "/content"));

	// A link holding a web address anywhere is remote and is never joined with the folder.
	for (const char* link : {"http://cdn.example/a.png", "res/http://cdn.example/a.png", "https://cdn.example/a.png"})
		EXPECT_TRUE(CVornicJsonReader::IsRemoteLink(link)) << link;
	EXPECT_FALSE(CVornicJsonReader::IsRemoteLink("res/a.png"));
	QJsonObject web {{"GUID", "r-web"}, {"Link", "http://cdn.example/a.vrzim"}, {"Type", "vrsim"}};
	CVornicVRShowroomPackage remote;
	ASSERT_TRUE(reader.ReadcatPackages(Json(QJsonObject {{"Package", description}, {"Resources", QJsonArray {web}}}), &remote, "/content"));
	const FreeRecordsOf readRemote(remote);
	ASSERT_EQ(remote.GetPackageResources().size(), 1);
	// The address is kept as it stands, even though its ending differs from the resource's type.
	EXPECT_EQ(remote.GetPackageResources()[0]->GetResourceLink(), "http://cdn.example/a.vrzim");
}

TEST(ShowroomCatalogFiles, WriteThenReadRoundTrip)
{
	CVornicVRShowroomData* store = Store();
	const QString folder = store->GetContentDirectory() + "/round-trip-catalog";
	CVornicVRShowroomCatalog catalog;
	catalog.SetCatalogTitle("Cars\\and\nBikes");
	catalog.SetCatalogID("cat-1");
	catalog.SetCatalogVersion("4");
	// An older version is set on purpose: the writer puts its own "2.0" in the file, whatever the
	// record says.
	catalog.SetCatalogStructureVersion("1.0");
	catalog.SetCatalogVisibleTags({"a", "b"});
	catalog.SetCatalogPackages({"p1", "p2"});
	catalog.SetPackagesLikesAndDownLoads("p1", 3, 9);
	// Taken relative to the content folder, so the file ends up in the folder named above.
	catalog.SetCatalogPath("round-trip-catalog");
	CVornicVRShowroomResource logo;
	logo.SetResourceID("logo");
	logo.SetResourceType("png");
	logo.SetResLinkWithoutDirectory("logo.png");
	catalog.SetCatalogLogoResources(&logo);
	CVornicVRShowroomViewers viewer;
	viewer.SetViewerFirstName("Ada");
	viewer.SetViewerLastName("L");
	viewer.SetViewerEmail("ada@example.org");
	catalog.SetCatalogViewersList({&viewer});

	CVornicJSONWriter writer;
	EXPECT_TRUE(writer.WriteCatalog(&catalog));
	// A null catalog is nothing to write, which counts as success.
	EXPECT_TRUE(writer.WriteCatalog(nullptr));
	const QByteArray bytes = ReadFile(folder + "/cat-1.json");
	ASSERT_FALSE(bytes.isEmpty());
	const QJsonObject written = QJsonDocument::fromJson(bytes).object();
	EXPECT_EQ(written.value("StructureVersion").toString(), "2.0");
	EXPECT_EQ(written.value("Packages").toArray().size(), 2);

	CVornicJsonReader reader;
	CVornicVRShowroomCatalog back;
	ASSERT_TRUE(reader.ReadCatalog(bytes, &back, "/cats/"));
	const FreeRecordsOf read(back);
	EXPECT_EQ(back.GetCatalogTitle(), "Cars\\and\nBikes");
	EXPECT_EQ(back.GetCatalogID(), "cat-1");
	EXPECT_EQ(back.GetCatalogStructureVersion(), "2.0");
	EXPECT_EQ(back.GetCatalogPackages(), (QList<QString> {"p1", "p2"}));
	EXPECT_EQ(back.GetPackageLikes("p1"), 3);
	EXPECT_EQ(back.GetPackageDownloads("p1"), 9);
	// A package without recorded counts reads as 0 and does not inherit those of its neighbour.
	EXPECT_EQ(back.GetPackageLikes("p2"), 0);
	ASSERT_NE(back.GetCatalogLogoResources(), nullptr);
	EXPECT_EQ(back.GetCatalogLogoResources()->GetResourceLink(), "/cats/logo.png");
	ASSERT_EQ(back.GetCatalogViewersList().size(), 1);
	EXPECT_EQ(back.GetCatalogViewersList()[0]->GetViewerEmail(), "ada@example.org");
	// Reading a catalog also hands its viewers to the store, filed under that catalog.
	EXPECT_EQ(store->GetServerCatalogViewersList(&back).size(), 1);

	// Marker sequences in a stored title and tag read back as the characters they stand for.
	QJsonObject marked = written;
	marked.insert("Title", "a#$@b@$#c");
	marked.insert("VisibleTags", QJsonArray {"x@$#y"});
	CVornicVRShowroomCatalog decoded;
	ASSERT_TRUE(reader.ReadCatalog(Json(marked), &decoded, "/cats/"));
	const FreeRecordsOf decodedRecords(decoded);
	// This read gave the store a viewers list too, which is emptied before the guard frees those
	// viewers.
	store->SetServerCatalogViewersList(&decoded, {});
	EXPECT_EQ(decoded.GetCatalogTitle(), "a\\b\nc");
	EXPECT_EQ(decoded.GetCatalogVisibleTags(), (QList<QString> {"x\ny"}));
}

TEST(ShowroomCatalogFiles, TheFileGoesInsideTheContentFolderAndAPathLeavingItWritesNothing)
{
	const QString content = Store()->GetContentDirectory();
	const QString outside = NewFolder("outside-catalogs");
	const QString previousWorkingFolder = QDir::currentPath();
	const QString workingFolder = NewFolder("working-folder");
	// A catalog path wrongly taken relative to the current folder would leave its file in this
	// empty one, where the check at the end finds it.
	QDir::setCurrent(workingFolder);
	CVornicJSONWriter writer;
	CVornicVRShowroomCatalog catalog;
	catalog.SetCatalogID("cat-2");
	struct Case
	{
		QString path;
		QString written; // empty: refused, nothing written anywhere
	};
	// A plain name and one starting with "./" stay inside the content folder. The absolute path
	// leads out of it, and the control character makes the last name unusable.
	for (const Case& c : {Case {"inside-catalogs", content + "/inside-catalogs/cat-2.json"},
			 Case {"./dotted-catalogs", content + "/dotted-catalogs/cat-2.json"}, Case {outside, QString()},
			 Case {"bad\x01name", QString()}})
	{
		catalog.SetCatalogPath(c.path);
		// The writer answers true even for a refused path, so the return value alone does not tell
		// whether a file was written; the disk has to be looked at.
		EXPECT_TRUE(writer.WriteCatalog(&catalog)) << c.path.toStdString();
		EXPECT_TRUE(c.written.isEmpty() || QFileInfo(c.written).isFile()) << c.path.toStdString();
	}
	// The current folder belongs to the whole process, so it is put back before the checks.
	QDir::setCurrent(previousWorkingFolder);
	EXPECT_FALSE(QFileInfo(outside + "/cat-2.json").exists());
	EXPECT_TRUE(QDir(workingFolder).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
	EXPECT_FALSE(QFileInfo(content + "/bad\x01name").exists());
}

TEST(ShowroomCatalogFiles, IdentifiersThatCannotNameAFileWriteNothingOutsideTheirFolder)
{
	const QString content = Store()->GetContentDirectory();
	CVornicJSONWriter writer;

	CVornicVRShowroomPackage package;
	package.SetPackageID("../escaped-pkg");
	// Joined unchecked, "Shared Packages/../escaped-pkg" would be a folder directly in the content
	// folder. The package is refused, though the writer still answers true.
	EXPECT_TRUE(writer.WritePackage(&package, false));
	EXPECT_FALSE(QFileInfo::exists(content + "/escaped-pkg"));
	EXPECT_FALSE(QFileInfo::exists(content + "/escaped-pkg.json"));

	const QString source = NewFolder("escape-src");
	WriteFile(source + "/logo.png", "png");
	CVornicVRShowroomResource image;
	image.SetResourceID("../escaped-res");
	image.SetResourceLink(source + "/logo.png");
	// The target folder exists, so the refused copy can be put down to the resource's ID and not
	// to a missing folder.
	QDir().mkpath(content + "/Shared Packages/pkg-safe");
	EXPECT_FALSE(writer.copyImage("pkg-safe", &image));
	EXPECT_FALSE(QFileInfo::exists(content + "/Shared Packages/escaped-res.png"));

	CVornicVRShowroomCatalog catalog;
	// From the folder "cats" this ID would lead to escaped-cat.json directly in the content
	// folder.
	catalog.SetCatalogID("../escaped-cat");
	catalog.SetCatalogPath("cats");
	EXPECT_TRUE(writer.WriteCatalog(&catalog));
	EXPECT_FALSE(QFileInfo::exists(content + "/escaped-cat.json"));

	// A backup of a package named "../escaped-bk" would copy content/escaped-bk.json beside the content folder's backups.
	ASSERT_TRUE(QDir().mkpath(content + "/escaped-bk"));
	ASSERT_TRUE(QDir().mkpath(content + "/BackUp"));
	ASSERT_TRUE(WriteFile(content + "/escaped-bk.json", "{}"));
	CVornicVRShowroomPackage backedUp;
	backedUp.SetPackageID("../escaped-bk");
	EXPECT_FALSE(CVornicJsonReader::backupReady(&backedUp));
	EXPECT_FALSE(QFileInfo::exists(content + "/escaped-bkBackUp.json"));
}

TEST(ShowroomCatalogFiles, OlderStructuresAndBadInput)
{
	App();
	// In this older structure the packages are a plain list of texts, and "ID" names the catalog
	// even where a "GUID" is present.
	QJsonObject old {{"StructureVersion", "0.4"}, {"ID", "old-cat"}, {"GUID", "ignored"}, {"Title", "T"},
		{"Packages", QJsonArray {"p1", "p2"}}, {"Logo Resources", QJsonObject {{"ID", "lg"}, {"Link", "logo.png"}, {"Type", "png"}}},
		{"Viewers", QJsonArray {QJsonObject {{"UserName", "v@x"}}}}};
	CVornicJsonReader reader;
	CVornicVRShowroomCatalog catalog;
	ASSERT_TRUE(reader.ReadCatalog(Json(old), &catalog, "/f/"));
	const FreeRecordsOf read(catalog);
	EXPECT_EQ(catalog.GetCatalogID(), "old-cat");
	EXPECT_EQ(catalog.GetCatalogPackages(), (QList<QString> {"p1", "p2"}));
	EXPECT_EQ(catalog.GetCatalogLogoResources()->GetResourceID(), "lg");
	// A slash is put between folder and link for this structure, so "/f/" and "logo.png" give a
	// double slash. For "2.0" the two are joined directly, as in "/cats/logo.png".
	EXPECT_EQ(catalog.GetCatalogLogoResources()->GetResourceLink(), "/f//logo.png");
	EXPECT_EQ(catalog.GetCatalogViewersList().size(), 1);
	// The viewers of an older catalog are put in its record but not filed with the store, unlike
	// those of a "2.0" catalog.
	EXPECT_TRUE(CVornicVRShowroomData::GetInstance(nullptr)->GetServerCatalogViewersList(&catalog).isEmpty());

	QJsonObject counts {{"StructureVersion", "2.0"}, {"Packages IDs", QJsonArray {"p"}},
		{"Packages", QJsonArray {QJsonObject {{"GUID", "p"}, {"Likes", "12"}, {"Downloads", 2.5}},
						 QJsonObject {{"GUID", "q"}, {"Likes", 3e10}, {"Downloads", 7}}}},
		{"Logo Resources", QJsonObject {{"Link", "HTTP://x/y.png"}, {"Path", "/p"}}}};
	CVornicVRShowroomCatalog second;
	ASSERT_TRUE(reader.ReadCatalog(Json(counts), &second, "/g/"));
	const FreeRecordsOf readSecond(second);
	// The text "12" is not converted, 2.5 is not a whole number and 3e10 does not fit an int, so
	// all three read as 0. The valid 7 beside the last one is still taken: a bad count spoils
	// neither its partner nor the file.
	EXPECT_EQ(second.GetPackageLikes("p"), 0);
	EXPECT_EQ(second.GetPackageDownloads("p"), 0);
	EXPECT_EQ(second.GetPackageLikes("q"), 0);
	EXPECT_EQ(second.GetPackageDownloads("q"), 7);
	EXPECT_EQ(second.GetCatalogLogoResources()->GetResourceLink(), "/g/HTTP://x/y.png");
	EXPECT_TRUE(second.GetCatalogLogoResources()->GetResourcePath().isEmpty());

	// "Path" belongs to private logos only, named with that capitalisation.
	for (const auto& [link, path] : std::vector<std::pair<QString, QString>> {{"Private Catalogs/l.png", "/p"}, {"private/l.png", ""}})
	{
		QJsonObject logo {{"StructureVersion", "2.0"}, {"Logo Resources", QJsonObject {{"Link", link}, {"Path", "/p"}}}};
		CVornicVRShowroomCatalog privateLogo;
		ASSERT_TRUE(reader.ReadCatalog(Json(logo), &privateLogo, "/h/"));
		const FreeRecordsOf readPrivate(privateLogo);
		EXPECT_EQ(privateLogo.GetCatalogLogoResources()->GetResourcePath(), path) << link.toStdString();
	}

	// A failed read must leave the record as it was, so a caller can keep showing the previous
	// catalog.
	CVornicVRShowroomCatalog untouched;
	untouched.SetCatalogTitle("keep");
	EXPECT_FALSE(reader.ReadCatalog(QByteArray(), &untouched, "/"));
	EXPECT_FALSE(reader.ReadCatalog("{broken", &untouched, "/"));
	EXPECT_EQ(untouched.GetCatalogTitle(), "keep");
}

TEST(ShowroomPreferences, DefaultsAreWrittenAndSavedValuesReadBack)
{
	CVornicVRShowroomData* store = Store();
	const QString shared = store->GetContentDirectory() + "/Shared Packages";
	{
		QSettings settings(QSettings::UserScope, "Vornic", "Vornic VR Showroom");
		// Four keys are removed so that their defaults come into play, and one gets a value, to
		// show that an existing setting is not overwritten by a default.
		for (const char* key : {"helpDialogFirstTime", "RememberMe", "userEmail", "saveAddNewResourceLocation"})
			settings.remove(key);
		settings.setValue("savePacking", "/kept/packing");
	}
	// Creating the object reads the settings and writes a default for each key that is absent,
	// which the second block confirms.
	CVornicShowroomPreferences first(nullptr);
	EXPECT_EQ(first.getPackingLocation(), "/kept/packing");
	EXPECT_EQ(first.getAddingNewResourceLocation(), shared);
	EXPECT_FALSE(first.getRememberMe());
	EXPECT_FALSE(first.getHelpDialogShowagain());
	{
		QSettings settings(QSettings::UserScope, "Vornic", "Vornic VR Showroom");
		for (const char* key : {"helpDialogFirstTime", "RememberMe", "userEmail", "saveAddNewResourceLocation", "savePacking"})
			EXPECT_TRUE(settings.contains(key)) << key;
	}
	first.setPackingLocation("/new/place");
	first.setRememberMe(true);
	first.setRememberMeData("ann@example.org");
	// Changed values are saved by this call. The second object is built afterwards and reads the
	// settings afresh, so it can have them from nowhere else.
	first.SavePreferances();
	CVornicShowroomPreferences second(nullptr);
	EXPECT_EQ(second.getPackingLocation(), "/new/place");
	EXPECT_TRUE(second.getRememberMe());
	EXPECT_EQ(second.getRememberMeData(), "ann@example.org");
}
