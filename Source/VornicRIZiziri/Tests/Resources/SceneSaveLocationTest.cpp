// The user's save of the running scene: asked where (the platform's save dialog, a test's here),
// saved there as a package whose scene document opens again with the same nodes, parents and
// placements; the user held still while it runs and the result reported for the request; a save
// while one runs fails for its own request; saves without a place go to this run's dated folder,
// numbered; a standalone headset saves without a thumbnail; no dialog while a headset shows stereo; a
// package whose scene document cannot be written is not saved.
#include "ResourcesTestWorld.h"
#include "../Stereo/StereoTestHeadset.h"

#include "../Play/GeometryFixture.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Data/VornicTransform.h"
#include "Misc/Paths.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicUIManager.h"
#include "Package/VRPackageTypes.h"
#include "IImageWrapperModule.h"
#include "Misc/ConfigCacheIni.h"
#include "Modules/ModuleManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/FileHelper.h"
#include "Readers/VornicLoadedNodes.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "ScopedTestConditions.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "StereoRendering.h"
#include "System/VornicFileDialog.h"
#include "VornicZipInside.h"

using namespace VornicResourcesTests;

namespace
{
	// Answers every dialog with one file, or as cancelled.
	class FChosenFile : public IVornicFileDialogService
	{
	public:
		// An empty file name stands for a user who cancels.
		explicit FChosenFile(FString InFile) : File(MoveTemp(InFile)) {}
		bool Run(FVornicFileDialogRequest& Request, FVornicFileDialogAnswer& OutAnswer) override
		{
			// The request is noted before the answer is chosen, so a cancelled dialog is counted
			// in Asked too.
			Asked.Add(Request);
			if (File.IsEmpty())
			{
				return false;
			}
			OutAnswer.Files.Add(File);
			return true;
		}
		FString File;
		TArray<FVornicFileDialogRequest> Asked;
	};

	// One node as read back from a saved document. Parent is empty for a node without one, and
	// Global is the placement in the world, not relative to the parent.
	struct FSavedNode
	{
		FString Name;
		FString Parent;
		FTransform Global;
	};

	class SceneSaveLocation : public FResourcesTest
	{
	protected:
		void SetUp() override
		{
			// The base class makes the World that the lines below use, so it has to come first.
			FResourcesTest::SetUp();
			Controller = World->LocalController;
			ASSERT_TRUE(Controller.IsValid());
			Data = World->GameState->GetVornicData();
			World->GameState->GetSceneManager()->SetTheScene(World->MakeMainDocument());
			// The scene manager's capture actor takes the thumbnails.
			World->GameState->GetSceneManager()->SetupSceneManager();
			Saved = FVornicVRPackageGameManager::Get().OnPackageSaved.AddLambda([this](bool bOk, const FString& Path) {
				Reports.Add(TPair<bool, FString>(bOk, Path));
			});
		}
		void TearDown() override
		{
			// The package manager is a singleton and the bound lambda holds this fixture's
			// address, so it must be unbound before the fixture goes.
			FVornicVRPackageGameManager::Get().OnPackageSaved.Remove(Saved);
			// Takes the test's dialog away again, so that a later test is not answered by it.
			VornicFileDialog::SetService(nullptr);
			FResourcesTest::TearDown();
		}

		// Builds a node by hand, with its own GUID and a transform record with another. The parent
		// is set before the transform, so Local is placed relative to that parent.
		AVornicTransformNode* Node(const TCHAR* Name, const FTransform& Local, AVornicTransformNode* Parent = nullptr)
		{
			AVornicTransformNode* Spawned = World->GetWorld()->SpawnActor<AVornicTransformNode>();
			Spawned->SetNodeName(Name);
			Spawned->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetParentNode(Parent, TEXT("KeepRelative"));
			const TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetVornicTransform(Record);
			Record->SetTransform(Local, true, false, false);
			// The nodes here do not come through the reader, so the helper itself enters them in
			// the scene's node list.
			Data->SceneNodes.Add(Spawned);
			return Spawned;
		}

		// The package's scene document read again by the scene reader: its nodes.
		TArray<FSavedNode> Reopen(const FString& Package, TSharedPtr<FJsonObject>& OutDescription)
		{
			// Goes through the archive once: the .json entry fills OutDescription, the .vrsim
			// entry gives the nodes. OutDescription stays as it was if there is no .json entry, so
			// callers check it before use.
			TArray<FString> Entries;
			EXPECT_TRUE(FVornicZipInside::ListEntries(Package, Entries)) << ToStd(Package);
			TArray<FSavedNode> Nodes;
			for (const FString& Entry : Entries)
			{
				if (Entry.EndsWith(TEXT(".json")))
				{
					FString Json;
					EXPECT_TRUE(FVornicZipInside::ReadEntryAsString(Package, Entry, Json));
					FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Json), OutDescription);
				}
				if (!Entry.EndsWith(TEXT(".vrsim")))
				{
					continue;
				}
				TArray<uint8> Bytes;
				EXPECT_TRUE(FVornicZipInside::ReadEntry(Package, Entry, Bytes));
				// The reader takes a path, not bytes, so the document is first copied out of the
				// archive. A later call overwrites the same copy.
				const FString Copy = ToF(Folder.Path("reopened.vrsim"));
				EXPECT_TRUE(FFileHelper::SaveArrayToFile(Bytes, *Copy));
				FVornicReaderPackageManager Manager;
				Manager.Package->PackageGUID = FVornicGUID(UVornicData::MainPackageID, FGuid(1, 2, 3, 4));
				FVornicProtoSimReader Reader;
				Reader.PackageManager = &Manager;
				FReaderInitData Init;
				Init.FilePath = Copy;
				EXPECT_TRUE(Reader.Init(Init));
				// Called directly and followed at once by the check for success, so the queue is
				// complete when it is drained below.
				Reader.ReadAsync();
				EXPECT_TRUE(Reader.Success());
				FVornicLoadedDataPtr Record;
				while (Manager.Package->RecordQueue.Dequeue(Record))
				{
					// The casts below are unchecked, so this test and the next decide what a
					// record may be read as.
					if (Record->GetType() != EVornicLoadedKind::Actor)
					{
						continue;
					}
					const FVornicLoadedActorData& Actor = static_cast<const FVornicLoadedActorData&>(*Record);
					// This relies on the order of the enumerators: actor kinds after GaussianSplat
					// are not read as node data. A new kind has to be placed on the right side of
					// it.
					if (Actor.GetLoadedActorType() > EVornicLoadedActorKind::GaussianSplat)
					{
						continue;
					}
					const FVornicLoadedNodeData& Loaded = static_cast<const FVornicLoadedNodeData&>(*Record);
					// Names are copied out, because the next Dequeue replaces Record.
					Nodes.Add({Loaded.Name, Loaded.Parent ? Loaded.Parent->Name : FString(), Loaded.GlobalTransform});
				}
			}
			return Nodes;
		}

		// Returns the first node of that name, or null. The pointer leads into Nodes, so the array
		// must outlive it and stay unchanged.
		static const FSavedNode* Find(const TArray<FSavedNode>& Nodes, const TCHAR* Name)
		{
			return Nodes.FindByPredicate([Name](const FSavedNode& N) { return N.Name == Name; });
		}

		TWeakObjectPtr<AVornicController> Controller;
		UVornicData* Data = nullptr;
		FDelegateHandle Saved;
		// One entry for each finished save that the manager announces, in order of finishing:
		// whether it succeeded, and the path.
		TArray<TPair<bool, FString>> Reports;
	};
}

TEST_F(SceneSaveLocation, ASceneSavedWhereTheUserChoseOpensAgainEqual)
{
	// Held weakly because the world runs on while the save is awaited; both are checked again
	// before their placements are compared.
	TWeakObjectPtr<AVornicTransformNode> Group = Node(TEXT("Group"), FTransform(FQuat::Identity, FVector(1.0, 2.0, 3.0), FVector::OneVector));
	TWeakObjectPtr<AVornicTransformNode> Child =
		Node(TEXT("Child"), FTransform(FQuat(FVector::UpVector, 0.5), FVector(10.0, 0.0, 0.0), FVector(2.0)), Group.Get());

	// The user picks a place outside the viewer's folders, naming it as a program: it is saved as a
	// package there (no programs are made on this system).
	fs::create_directories(Folder.Path("chosen"));
	const TSharedRef<FChosenFile> Dialog = MakeShared<FChosenFile>(ToF(Folder.Path("chosen/Harbour Tour.exe")));
	VornicFileDialog::SetService(Dialog);
	ASSERT_TRUE(FVornicVRPackageGameManager::CanAskSaveLocation());
	FString Path;
	bool bAsExe = false;
	ASSERT_TRUE(FVornicVRPackageGameManager::AskSaveLocation(Path, bAsExe));
	// The flag records that a program was asked for, while the path already has the package's
	// extension in place of .exe.
	EXPECT_TRUE(bAsExe);
	EXPECT_TRUE(Path.EndsWith(TEXT("Harbour Tour.vrpackage"))) << ToStd(Path);
	ASSERT_EQ(Dialog->Asked.Num(), 1);
	EXPECT_TRUE(Dialog->Asked[0].bSave);
	EXPECT_EQ(Dialog->Asked[0].Filter.GetAllowedExtensions(), (TArray<FString>{TEXT("vrpackage")}));

	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	// Names the user from whom the result of request 41 is expected, before the save that will
	// report it.
	Book->ExpectClientResult(41, Controller.Get());
	Packages.SaveScene(false, 41, World->GetWorld(), Path);
	// The flag is up as soon as the call returns, while the save itself finishes in later frames.
	EXPECT_TRUE(Packages.bSaving);
	ASSERT_TRUE(WaitFor([&] { return Finished(41) != nullptr; }));
	EXPECT_TRUE(Finished(41)->bSuccess);
	EXPECT_FALSE(Packages.bSaving);
	const FString Package = ToF(Folder.Path("chosen")) / TEXT("Harbour Tour.vrpackage");
	ASSERT_EQ(Reports.Num(), 1);
	EXPECT_TRUE(Reports[0].Key);
	// Both sides are made absolute first, so a relative path in the report does not count as a
	// difference.
	EXPECT_EQ(ToStd(FPaths::ConvertRelativePathToFull(Reports[0].Value)), ToStd(FPaths::ConvertRelativePathToFull(Package)));
	EXPECT_TRUE(fs::exists(ToStd(Package)));
	// Only the package lands there.
	EXPECT_EQ(std::distance(fs::directory_iterator(Folder.Path("chosen")), fs::directory_iterator()), 1);

	TSharedPtr<FJsonObject> Description;
	const TArray<FSavedNode> Nodes = Reopen(Package, Description);
	const FSavedNode* ReGroup = Find(Nodes, TEXT("Group"));
	const FSavedNode* ReChild = Find(Nodes, TEXT("Child"));
	ASSERT_NE(ReGroup, nullptr);
	ASSERT_NE(ReChild, nullptr);
	ASSERT_TRUE(Group.IsValid() && Child.IsValid());
	EXPECT_EQ(ReChild->Parent, TEXT("Group"));
	EXPECT_TRUE(ReGroup->Global.Equals(Group->GetActorTransform(), 1e-3)) << ToStd(ReGroup->Global.ToString()) << " vs " << ToStd(Group->GetActorTransform().ToString());
	// The child's world placement contains the group's, so a lost parent or a placement saved
	// against the wrong one would show here. The tolerance allows for rounding on the way through
	// the document.
	EXPECT_TRUE(ReChild->Global.Equals(Child->GetActorTransform(), 1e-3)) << ToStd(ReChild->Global.ToString()) << " vs " << ToStd(Child->GetActorTransform().ToString());
	ASSERT_TRUE(Description.IsValid());
	const TSharedPtr<FJsonObject>* Info = nullptr;
	ASSERT_TRUE(Description->TryGetObjectField(TEXT("Package"), Info));
	// The title is the file name the user chose, without its extension.
	EXPECT_EQ((*Info)->GetStringField(TEXT("Title")), TEXT("Harbour Tour"));
	// A desktop user's save has its thumbnail, seen from the user's view.
	const FString Image = (*Info)->GetStringField(TEXT("ImageID"));
	EXPECT_FALSE(Image.IsEmpty());
	TArray<uint8> Png;
	EXPECT_TRUE(FVornicZipInside::ReadEntry(Package, Image + TEXT(".png"), Png));
	// A PNG file begins with a signature of 8 bytes, so more than that means there is content
	// behind it.
	EXPECT_GT(Png.Num(), 8);
	EXPECT_TRUE(Controller->GetPawn() != nullptr) << "the user has a character to hold still";

	// A cancelled dialog gives no place.
	Dialog->File.Reset();
	// The service still holds this same dialog object, so emptying its file is enough to make the
	// next question a cancelled one.
	EXPECT_FALSE(FVornicVRPackageGameManager::AskSaveLocation(Path, bAsExe));
}

TEST_F(SceneSaveLocation, ASaveWhileOneRunsFailsForItsOwnRequestAndDefaultSavesAreNumbered)
{
	Node(TEXT("Lamp"), FTransform::Identity);
	FVornicVRPackageGameManager& Packages = FVornicVRPackageGameManager::Get();
	// The user is held still while the save runs and moves again after it.
	TWeakObjectPtr<AVornicCommonCharacter> Character = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	ASSERT_TRUE(Character.IsValid());
	Controller->Possess(Character.Get());
	TWeakObjectPtr<UCharacterMovementComponent> Movement = Character->GetCharacterMovement();
	ASSERT_TRUE(Movement.IsValid());
	// Flying is set on purpose so that the check after the save proves the earlier mode came back.
	Movement->SetMovementMode(MOVE_Flying);

	// The user's build target is let go before the scene is written.
	AVornicTransformNode* Target = Node(TEXT("Target"), FTransform::Identity);
	{
		// The inner scope ends the life of the build information before the save; only what the
		// character took from it counts from here on.
		FVornicSetTargetInfo Building;
		Building.bEnableSceneBuild = true;
		Building.InteractionID = 4;
		Character->SetSceneBuildTarget(Target, Building);
	}

	// The scene logic's save command: the user's machine saves to the default place.
	Book->ExpectClientResult(51, Controller.Get());
	Controller->SaveScene(TEXT("vrpackage"), 51);
	EXPECT_TRUE(Packages.bSaving);
	// No frame has run since the call, so the user is already held still when it returns.
	EXPECT_EQ(Movement->MovementMode, MOVE_None);
	EXPECT_FALSE(Character->InputEnabled()) << "the user's character takes no input while the save runs";
	{
		EXPECT_EQ(Character->GetSceneBuildTarget(), nullptr);
	}
	Book->ExpectClientResult(52, Controller.Get());
	Packages.SaveScene(false, 52, World->GetWorld(), FString());
	ASSERT_NE(Finished(52), nullptr) << "refused at once";
	EXPECT_FALSE(Finished(52)->bSuccess);
	// The refusal of 52 must not end the save that is running: 51 is still without an answer here.
	EXPECT_EQ(Finished(51), nullptr);
	ASSERT_TRUE(WaitFor([&] { return Finished(51) != nullptr; }));
	EXPECT_TRUE(Finished(51)->bSuccess);
	// Checked again because the world was ticked while waiting.
	ASSERT_TRUE(Movement.IsValid());
	EXPECT_EQ(Movement->MovementMode, MOVE_Flying);
	EXPECT_TRUE(Character->InputEnabled());

	Book->ExpectClientResult(53, Controller.Get());
	// Written in other letters than the first command to show that the case of the format does not
	// matter.
	Controller->SaveScene(TEXT("VRPackage"), 53);
	ASSERT_TRUE(WaitFor([&] { return Finished(53) != nullptr; }));
	// Three saves were asked for, but the refused one is not announced, so only 51 and 53 are
	// here.
	ASSERT_EQ(Reports.Num(), 2);
	const FString First = Reports[0].Value;
	const FString Second = Reports[1].Value;
	EXPECT_EQ(FPaths::GetPath(First), FPaths::GetPath(Second)) << "one dated folder";
	EXPECT_TRUE(FPaths::GetPath(First).StartsWith(FVornicVRPackageManager::GetVRPackagesSaveDir()));
	// Atoi gives 0 for text that is no number, so a value above 0 shows that the file is numbered.
	// The folder may hold earlier saves, so the first need not be 1: if it is 4, the second must
	// be 5, in its file name and in its title.
	const int32 Number = FCString::Atoi(*FPaths::GetBaseFilename(First));
	EXPECT_GT(Number, 0);
	EXPECT_EQ(FPaths::GetBaseFilename(Second), FString::FromInt(Number + 1));
	TSharedPtr<FJsonObject> Description;
	Reopen(Second, Description);
	ASSERT_TRUE(Description.IsValid());
	EXPECT_EQ(Description->GetObjectField(TEXT("Package"))->GetStringField(TEXT("Title")), FString::FromInt(Number + 1));
	std::error_code Error;
	// The default folder lies outside the test's own one and has to be removed by hand. With the
	// error code given, a failure to do so does not throw.
	fs::remove_all(ToStd(FPaths::GetPath(First)), Error);
}

TEST_F(SceneSaveLocation, TheScenesBoundsRideOnItsResourceInMetresAndStayWhenItsRootIsGone)
{
	AVornic3DObjectNode* Crate = World->GetWorld()->SpawnActor<AVornic3DObjectNode>();
	Crate->SetParentNode(nullptr, TEXT("KeepRelative"));
	// The geometry is set without an update, so the mesh component is brought up to date on the
	// next line, before the bounds are asked for.
	Crate->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-150, -50, 0), FVector(250, 100, 300)));
	Crate->GetStaticMeshComponent()->UpdateMeshComp();
	Data->SceneNodes.Add(Crate);
	UVornicViewerSceneManager* Scenes = World->GameState->GetSceneManager();
	const FBox Bounds = Scenes->GetSceneBound();
	ASSERT_TRUE(Bounds.IsValid);

	// The package file holds the box on the scene's resource entry, in metres, X mirrored into the
	// document's axes, as [X, Y, Z] corners.
	const auto SavedBox = [&](const TCHAR* File, int64 Request) {
		// Saves under the given name, waits, and returns six numbers: X, Y, Z of Min, then of Max.
		// Without a description or resources the result is empty and the caller's comparison
		// fails.
		Book->ExpectClientResult(Request, Controller.Get());
		FVornicVRPackageGameManager::Get().SaveScene(false, Request, World->GetWorld(), ToF(Resource(TCHAR_TO_UTF8(File))));
		EXPECT_TRUE(WaitFor([&] { return Finished(Request) != nullptr; }));
		TSharedPtr<FJsonObject> Description;
		Reopen(ToF(Resource(TCHAR_TO_UTF8(File))), Description);
		TArray<double> Corners;
		const TArray<TSharedPtr<FJsonValue>>* Resources = nullptr;
		if (!Description || !Description->TryGetArrayField(TEXT("Resources"), Resources))
		{
			return Corners;
		}
		// The box belongs to the resource entry, not to the package as a whole.
		EXPECT_FALSE(Description->HasField(TEXT("MetaData")));
		for (const TSharedPtr<FJsonValue>& Entry : *Resources)
		{
			const TSharedPtr<FJsonObject> Resource = Entry->AsObject();
			const TSharedPtr<FJsonObject>* Meta = nullptr;
			if (!Resource->TryGetObjectField(TEXT("MetaData"), Meta))
			{
				// Resources without metadata are passed over. If a second one carried a box there
				// would be twelve numbers, and the comparison with six would fail.
				continue;
			}
			EXPECT_EQ(Resource->GetStringField(TEXT("Type")), TEXT("vrsim"));
			const TSharedPtr<FJsonObject> Box = (*Meta)->GetObjectField(TEXT("BoundingBox"));
			for (const TCHAR* Corner : {TEXT("Min"), TEXT("Max")})
			{
				for (const TSharedPtr<FJsonValue>& Number : Box->GetArrayField(Corner))
				{
					Corners.Add(Number->AsNumber());
				}
			}
		}
		return Corners;
	};
	// The comparison is exact, so the factor must be the float nearest to 0.01 widened to double;
	// the double 0.01 is a slightly different number.
	const double M = double(0.01f);
	// Only the sign of X changes and the corners are not sorted again: X of -150 becomes about 1.5
	// in Min and 250 becomes about -2.5 in Max, so Min holds the larger X.
	const TArray<double> Expected = {-Bounds.Min.X * M, Bounds.Min.Y * M, Bounds.Min.Z * M, -Bounds.Max.X * M, Bounds.Max.Y * M, Bounds.Max.Z * M};
	EXPECT_EQ(SavedBox(TEXT("Crate.vrpackage"), 81), Expected);

	// Without its root the scene keeps the bounds of its last save.
	Crate->SetActorLocation(FVector(5000, 0, 0));
	// The crate was moved far away first, so bounds worked out anew would differ from the expected
	// ones. Only kept bounds can match.
	Scenes->SetTheScene(nullptr);
	EXPECT_EQ(SavedBox(TEXT("Rootless.vrpackage"), 82), Expected);
}

TEST_F(SceneSaveLocation, AStandaloneHeadsetSavesWithoutThumbnailAndNoDialogIsAskedInStereo)
{
	Node(TEXT("Lamp"), FTransform::Identity);
	// The data is taken as a copy, changed in one field and handed back, so the rest of the
	// device's description stays as it was.
	FDeviceData Headset = Controller->GetDeviceData();
	Headset.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	Controller->Server_SetDeviceData(Headset);
	ASSERT_EQ(Controller->GetDeviceData().DeviceCategory, EDeviceCategory::eStandaloneHMD);

	Book->ExpectClientResult(61, Controller.Get());
	FVornicVRPackageGameManager::Get().SaveScene(false, 61, World->GetWorld(), ToF(Resource("Headset.vrpackage")));
	ASSERT_TRUE(WaitFor([&] { return Finished(61) != nullptr; }));
	EXPECT_TRUE(Finished(61)->bSuccess);
	TArray<FString> Entries;
	ASSERT_TRUE(FVornicZipInside::ListEntries(ToF(Resource("Headset.vrpackage")), Entries));
	EXPECT_FALSE(Entries.ContainsByPredicate([](const FString& E) { return E.EndsWith(TEXT(".png")); }));
	TSharedPtr<FJsonObject> Description;
	Reopen(ToF(Resource("Headset.vrpackage")), Description);
	ASSERT_TRUE(Description.IsValid());
	EXPECT_EQ(Description->GetObjectField(TEXT("Package"))->GetStringField(TEXT("ImageID")), TEXT(""));
	// The save's working folder, named after the package with _Temp, must be gone afterwards.
	EXPECT_FALSE(fs::exists(Resource("Headset_Temp")));

	// A reference to the engine's own pointer: assigning puts the headset in place for the whole
	// engine, and Reset takes it out again.
	TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	Stereo = MakeShared<FStereoTestHeadset, ESPMode::ThreadSafe>();
	EXPECT_FALSE(FVornicVRPackageGameManager::CanAskSaveLocation());
	Stereo.Reset();
	// The same question now gets the other answer, which also shows that no headset is left behind
	// for later tests.
	EXPECT_TRUE(FVornicVRPackageGameManager::CanAskSaveLocation());
}

TEST_F(SceneSaveLocation, ASaveNeverPacksOrRemovesAFolderOfTheUsersBesideThePackage)
{
	Node(TEXT("Lamp"), FTransform::Identity);
	// Inside the viewer's own save folder, a folder of the user's is named like a save's working folder.
	const FString Place = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString::Printf(TEXT("keep-%s"), *FGuid::NewGuid().ToString());
	// The package is to be Keep.vrpackage, so Keep_Temp is just the name a save would give to its
	// working folder.
	const FString Mine = Place / TEXT("Keep_Temp/notes.txt");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("the user's own notes"), *Mine));

	Book->ExpectClientResult(71, Controller.Get());
	FVornicVRPackageGameManager::Get().SaveScene(false, 71, World->GetWorld(), Place / TEXT("Keep.vrpackage"));
	ASSERT_TRUE(WaitFor([&] { return Finished(71) != nullptr; }));
	EXPECT_TRUE(Finished(71)->bSuccess);
	TArray<FString> Entries;
	ASSERT_TRUE(FVornicZipInside::ListEntries(Place / TEXT("Keep.vrpackage"), Entries));
	EXPECT_FALSE(Entries.ContainsByPredicate([](const FString& E) { return E.Contains(TEXT("notes")); }));
	EXPECT_TRUE(fs::exists(ToStd(Mine))) << "the user's folder is left as it was";
	// Nothing else is left beside the package.
	EXPECT_EQ(std::distance(fs::directory_iterator(ToStd(Place)), fs::directory_iterator()), 2);
	std::error_code Error;
	fs::remove_all(ToStd(Place), Error);
}

TEST_F(SceneSaveLocation, APackageWhoseSceneDocumentCannotBeWrittenIsNotSaved)
{
	// A scene whose document is far larger than the package's description.
	for (int32 Index = 0; Index < 400; ++Index)
	{
		// The long names make the size: 400 names with 120 letters each are at least 48000 bytes,
		// well over the 16384 allowed below.
		Node(*FString::Printf(TEXT("Lamp %03d %s"), Index, *FString::ChrN(120, TEXT('l'))), FTransform(FVector(double(Index), 0.0, 0.0)));
	}
	constexpr int64 RoomOnDisk = 16 * 1024;
	const FString Package = ToF(Resource("Full.vrpackage"));
	TArray<TPair<bool, FString>> Saves;
	// Tells whether an answer came in time, not whether the save succeeded; that is the Key of the
	// newest entry in Saves. The callback holds Saves by reference, so the array is declared
	// outside and outlives each save.
	const auto Save = [&] {
		FVRPackageSaveData Data;
		Data.World = World->GetWorld();
		Data.Folder = FPaths::GetPath(Package);
		Data.Name = FPaths::GetBaseFilename(Package);
		Data.OnSaved.BindLambda([&Saves](bool bOk, const FString& Path) { Saves.Add(TPair<bool, FString>(bOk, Path)); });
		// Counting from the current number lets the same lambda serve both saves.
		const int32 Before = Saves.Num();
		FVornicVRPackageGameManager::Get().SaveVRPackage(Data);
		return WaitFor([&] { return Saves.Num() > Before; });
	};

	// The disk takes the description but not the document.
	{
		// The limit holds until the end of this block, so the second save runs without it.
		const VornicTest::ScopedFileSizeLimit Full(RoomOnDisk);
		ASSERT_TRUE(Save());
	}
	EXPECT_FALSE(Saves[0].Key) << "a package without its scene document was reported as saved";
	// A failed save must not leave a package file that looks finished.
	EXPECT_FALSE(fs::exists(ToStd(Package)));

	// With room, the same save has its document.
	ASSERT_TRUE(Save());
	EXPECT_TRUE(Saves[1].Key);
	TArray<FString> Entries;
	ASSERT_TRUE(FVornicZipInside::ListEntries(Package, Entries));
	const FString* Document = Entries.FindByPredicate([](const FString& Entry) { return Entry.EndsWith(TEXT(".vrsim")); });
	ASSERT_NE(Document, nullptr);
	TArray<uint8> Bytes;
	ASSERT_TRUE(FVornicZipInside::ReadEntry(Package, *Document, Bytes));
	// Confirms that the document really would not have fitted under the limit, so the first save
	// failed for the intended reason.
	EXPECT_GT(Bytes.Num(), RoomOnDisk);
}

TEST_F(SceneSaveLocation, AThumbnailIsNamedInTheDescriptionOnlyOnceItsFileIsWritten)
{
	// Encoding the picture needs this engine module, which is loaded here before the first
	// thumbnail.
	FModuleManager::LoadModuleChecked<IImageWrapperModule>(TEXT("ImageWrapper"));
	TArray<FColor> Pixels;
	// 8 * 4 = 32 pixels, exactly enough for the size given below.
	Pixels.Init(FColor(20, 40, 60, 255), 8 * 4);
	FPackageData Package;
	Package.Guid = TEXT("F00D0000-0000-0000-0000-000000000001");
	// A folder that cannot be made: a file stands where it would be.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *ToF(Folder.Path("blocked"))));
	EXPECT_FALSE(FVornicVRPackageGameManager::AddThumbnail(Package, Pixels, 8, 4, ToF(Folder.Path("blocked/pack"))));
	// After a failure the description is untouched: neither an image name nor a resource points to
	// a file that was not written.
	EXPECT_TRUE(Package.ImageId.IsEmpty());
	EXPECT_TRUE(Package.Resources.IsEmpty());
	// Too few pixels for the size: nothing either.
	EXPECT_FALSE(FVornicVRPackageGameManager::AddThumbnail(Package, Pixels, 8, 5, ToF(Folder.Path("pack"))));
	// A size of 8 by 5 would need 40 pixels and only 32 are given, so the call fails before
	// anything is entered.
	EXPECT_TRUE(Package.Resources.IsEmpty());

	fs::create_directories(Folder.Path("pack"));
	ASSERT_TRUE(FVornicVRPackageGameManager::AddThumbnail(Package, Pixels, 8, 4, ToF(Folder.Path("pack"))));
	EXPECT_TRUE(fs::exists(Folder.Path("pack") + "/" + ToStd(Package.ImageId) + ".png"));
	ASSERT_EQ(Package.Resources.Num(), 1);
	// The link is put together from the package's GUID and the image's own name, so it must agree
	// with the file found above.
	EXPECT_EQ(Package.Resources[0].Link, TEXT("Shared Packages/F00D0000-0000-0000-0000-000000000001/") + Package.ImageId + TEXT(".png"));
}

TEST_F(SceneSaveLocation, ASaveWhoseProgramCannotBeMadeKeepsThePackageAndSaysSoUnderSave)
{
	Node(TEXT("Lamp"), FTransform::Identity);
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// No program that makes executables is there.
	GConfig->SetString(TEXT("VornicShowroom"), TEXT("ExecutablePath"), *ToF(Folder.Path("no-showroom")), GEngineIni);
	// Boxes from earlier may still be open, so the new one is found by the difference.
	const int32 Before = UI->NumMessageBoxes();
	Book->ExpectClientResult(72, Controller.Get());
	FVornicVRPackageGameManager::Get().SaveScene(true, 72, World->GetWorld(), ToF(Resource("Program.vrpackage")));
	ASSERT_TRUE(WaitFor([&] { return Finished(72) != nullptr; }));
	// The request counts as a success because the package was written; that no program was made is
	// told to the user in the message box alone.
	EXPECT_TRUE(Finished(72)->bSuccess);
	EXPECT_TRUE(fs::exists(Resource("Program.vrpackage")));
	ASSERT_EQ(UI->NumMessageBoxes(), Before + 1);
	// The last GUID in the list is taken as the box that was just added.
	UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Box, nullptr);
	EXPECT_EQ(Box->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("Save")));
	EXPECT_EQ(Box->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("SaveExeFailed")));
	// The line above looks up both sides in the same way and would also hold if the text were
	// missing and its key came back. This check rules that out.
	EXPECT_NE(Box->GetMessageText(), TEXT("SaveExeFailed"));
	// The configuration is global and outlives the test, so the path set above is cleared again.
	GConfig->SetString(TEXT("VornicShowroom"), TEXT("ExecutablePath"), TEXT(""), GEngineIni);
}
