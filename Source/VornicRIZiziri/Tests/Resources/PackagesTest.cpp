// Package saving and enterprise packages as scripts see them: a saved package and what it holds,
// which requests are refused and with which answer (the flag before the message), a download that
// answers once at its end, and the key never being part of an answer.
#include "ResourcesTestWorld.h"

#include "Document.pb.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Package/VRPackageTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "VornicZipInside.h"

using namespace VornicResourcesTests;

namespace
{
	class Packages : public FResourcesTest
	{
	protected:
		const FVornicFinishedExecution* Enterprise(const FString& PathOrUrl, int64 ContextID)
		{
			Utils->AddEnterpriseVRPackageToViewer(PathOrUrl, ContextID);
			EXPECT_TRUE(WaitFor([&] { return Finished(ContextID) != nullptr; }));
			return Finished(ContextID);
		}
		void ExpectAnswer(const FVornicFinishedExecution* Answer, bool bSuccess, const TCHAR* Message)
		{
			ASSERT_NE(Answer, nullptr);
			EXPECT_EQ(Answer->bSuccess, bSuccess);
			ASSERT_EQ(Answer->Outputs.Num(), 3);
			EXPECT_EQ(Flag(*Answer, 1), bSuccess);
			EXPECT_EQ(Text(*Answer, 2), FString(Message));
		}
	};
}

TEST_F(Packages, EnterpriseRequestsThatCannotBeServedAnswerWhy)
{
	ExpectAnswer(Enterprise(TEXT("https://example.test/tour.vrpackage"), 1), false, TEXT("Not an enterprise package"));
	ExpectAnswer(Enterprise(ToF(Folder.Path("tour.zip")), 2), false, TEXT("Not an enterprise package"));

	// An existing file whose key is not in the key store.
	ASSERT_TRUE(Folder.Write("locked.EVRPACKAGE", "not a zip"));
	ExpectAnswer(Enterprise(ToF(Folder.Path("locked.EVRPACKAGE")), 3), false, TEXT("Enterprise key not found"));

	// A missing file is asked of the download, which fails.
	ExpectAnswer(Enterprise(ToF(Folder.Path("missing.evrpackage")), 4), false, TEXT("Download failed"));

	// A package that cannot be deciphered.
	Utils->DecryptEnterprisePackage(ToF(Folder.Path("locked.EVRPACKAGE")), TEXT("secret-key"), 5);
	ASSERT_TRUE(WaitFor([&] { return Finished(5) != nullptr; }));
	ExpectAnswer(Finished(5), false, TEXT("Decryption failed"));
	for (int64 ContextID = 1; ContextID <= 5; ++ContextID)
	{
		EXPECT_FALSE(Text(*Finished(ContextID), 2).Contains(TEXT("secret-key")));
	}

	// Without a waiting context nothing is answered.
	Utils->AddEnterpriseVRPackageToViewer(TEXT("https://example.test/tour.vrpackage"), -1);
	EXPECT_EQ(Finished(-1), nullptr);
}

TEST_F(Packages, AnEnterprisePackageOpenedWithItsKeyAnswersSuccess)
{
	ASSERT_TRUE(Folder.Write("keyname.txt", "Acme keys\n"));
	ASSERT_TRUE(Folder.Write("proof.txt", "proof"));
	ASSERT_TRUE(Folder.Write("inner.vrpackage", "inner bytes"));
	TArray<FVornicZipSource> Entries;
	Entries.Add({TEXT("keyname"), ToF(Folder.Path("keyname.txt")), FString()});
	Entries.Add({TEXT("proof"), ToF(Folder.Path("proof.txt")), TEXT("k-2")});
	Entries.Add({TEXT("vrpackage"), ToF(Folder.Path("inner.vrpackage")), TEXT("k-2")});
	ASSERT_TRUE(FVornicZipInside::CreateZip(Entries, ToF(Folder.Path("tour.evrpackage"))));

	Utils->DecryptEnterprisePackage(ToF(Folder.Path("tour.evrpackage")), TEXT("k-2"), 12);
	ASSERT_TRUE(WaitFor([&] { return Finished(12) != nullptr; }));
	ExpectAnswer(Finished(12), true, TEXT(""));
	// The wrong key of the same key name fails.
	Utils->DecryptEnterprisePackage(ToF(Folder.Path("tour.evrpackage")), TEXT("k-1"), 13);
	ASSERT_TRUE(WaitFor([&] { return Finished(13) != nullptr; }));
	ExpectAnswer(Finished(13), false, TEXT("Decryption failed"));
}

TEST_F(Packages, ADownloadAnswersOnceAtItsEnd)
{
	for (int32 Progress : {0, 37, 100})
	{
		Utils->OnEnterpriseVRPackageRequestUpdate(nullptr, Progress, 9);
		EXPECT_EQ(Finished(9), nullptr) << Progress;
	}
	Utils->OnEnterpriseVRPackageRequestUpdate(nullptr, -1, 9);
	ExpectAnswer(Finished(9), false, TEXT("Download failed"));

	// A finished download that is no enterprise package adds nothing and succeeds.
	TSharedPtr<FVRPackageCache> Plain = MakeShared<FVRPackageCache>();
	Plain->MetaData = MakeShared<FVRPackageMetaData>();
	Utils->OnEnterpriseVRPackageRequestUpdate(Plain, -1, 10);
	ExpectAnswer(Finished(10), true, TEXT(""));
}

TEST_F(Packages, ASavedPackageHoldsItsDescriptionFirstAndTheSceneDocumentThatReadsBack)
{
	// Scene documents are written only inside the viewer's own folders: the scene is opened from a
	// folder of this test inside the save folder.
	const FString Saves = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString::Printf(TEXT("package-save-test-%u"), FPlatformProcess::GetCurrentProcessId());
	struct FRemoved
	{
		std::string Path;
		~FRemoved()
		{
			std::error_code Error;
			fs::remove_all(Path, Error);
		}
	} Cleanup{ToStd(Saves)};
	fs::create_directories(ToStd(Saves / TEXT("scene")));
	FVornicVRPackageManager::Get().MainDocumentPath = Saves / TEXT("scene.vrsim");
	ASSERT_EQ(AVornicResourcesUtils::GetResourcesDirectory(), Saves / TEXT("scene"));
	AVornicDocumentNode* Root = World->MakeMainDocument();
	World->GameState->GetSceneManager()->SetTheScene(Root);
	AVornicTransformNode* Lamp = World->GetWorld()->SpawnActor<AVornicTransformNode>();
	Lamp->SetNodeName(TEXT("Lamp"));
	Lamp->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Lamp->SetParentNode(Root, TEXT("KeepRelative"));
	World->GameState->GetVornicData()->SceneNodes.Add(Lamp);

	// Folders and the extension of the asked name are dropped.
	Utils->SaveVRPackage(TEXT("sub/Tour.zip"), 20);
	ASSERT_TRUE(WaitFor([&] { return Finished(20) != nullptr; }));
	const FVornicFinishedExecution* Answer = Finished(20);
	EXPECT_TRUE(Answer->bSuccess);
	ASSERT_EQ(Answer->Outputs.Num(), 3);
	EXPECT_EQ(Text(*Answer, 1), TEXT("Tour.vrpackage"));
	EXPECT_TRUE(Flag(*Answer, 2));
	EXPECT_FALSE(FVornicVRPackageGameManager::Get().bSaving);
	EXPECT_FALSE(fs::exists(ToStd(Saves / TEXT("scene/Tour_Temp")))) << "the working folder is removed";

	const FString Package = Saves / TEXT("scene/Tour.vrpackage");
	TArray<FString> Entries;
	ASSERT_TRUE(FVornicZipInside::ListEntries(Package, Entries));
	ASSERT_GE(Entries.Num(), 2);
	EXPECT_TRUE(Entries[0].EndsWith(TEXT(".json"))) << TCHAR_TO_UTF8(*Entries[0]);
	FString Json;
	ASSERT_TRUE(FVornicZipInside::ReadEntryAsString(Package, Entries[0], Json));
	TSharedPtr<FJsonObject> Description;
	ASSERT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Json), Description) && Description) << TCHAR_TO_UTF8(*Json);
	const TSharedPtr<FJsonObject>* Info = nullptr;
	ASSERT_TRUE(Description->TryGetObjectField(TEXT("Package"), Info)) << TCHAR_TO_UTF8(*Json);
	EXPECT_EQ((*Info)->GetStringField(TEXT("Title")), TEXT("Tour"));
	const FString PackageGuid = (*Info)->GetStringField(TEXT("GUID"));
	EXPECT_EQ(Entries[0], PackageGuid + TEXT(".json"));
	const TArray<TSharedPtr<FJsonValue>>* Resources = nullptr;
	ASSERT_TRUE(Description->TryGetArrayField(TEXT("Resources"), Resources));
	ASSERT_GE(Resources->Num(), 1);
	const TSharedPtr<FJsonObject> Scene = (*Resources)[0]->AsObject();
	EXPECT_EQ(Scene->GetStringField(TEXT("Type")), TEXT("vrsim"));
	const FString SceneGuid = Scene->GetStringField(TEXT("GUID"));
	EXPECT_EQ(Scene->GetStringField(TEXT("Link")), TEXT("Shared Packages/") + PackageGuid + TEXT("/") + SceneGuid + TEXT(".vrsim"));

	// The scene document inside reads back with the scene's node.
	TArray<uint8> Document;
	ASSERT_TRUE(FVornicZipInside::ReadEntry(Package, SceneGuid + TEXT(".vrsim"), Document));
	VornicProtoBuf::Document Doc;
	ASSERT_TRUE(Doc.ParseFromArray(Document.GetData(), Document.Num()));
	bool bLampFound = false;
	for (const VornicProtoBuf::Section& Section : Doc.sections())
	{
		for (const VornicProtoBuf::SceneNode& Node : Section.scenegraph().scenenodes())
		{
			bLampFound |= Node.name() == "Lamp";
		}
	}
	EXPECT_TRUE(bLampFound);

	// A finished save answers the package's file name without folders.
	Utils->OnSavePackageFinished(true, ToF(Resource("Tour.vrpackage")), 21);
	ASSERT_NE(Finished(21), nullptr);
	EXPECT_TRUE(Finished(21)->bSuccess);
	EXPECT_EQ(Text(*Finished(21), 1), TEXT("Tour.vrpackage"));
	EXPECT_TRUE(Flag(*Finished(21), 2));
}

using PackagesOnListenServer = TResourcesTestIn<NM_ListenServer>;

TEST_F(PackagesOnListenServer, SavingIsRefusedOnAConnectedViewer)
{
	Utils->SaveVRPackage(TEXT("Tour"), 30);
	ASSERT_NE(Finished(30), nullptr);
	EXPECT_FALSE(Finished(30)->bSuccess);
	EXPECT_EQ(Text(*Finished(30), 1), TEXT(""));
	EXPECT_FALSE(fs::exists(Resource("Tour.vrpackage")));
}
