// A viewer game instance with its library services for the content tests: the test program's
// private folders, the web service's stand-in, a viewer game state (its scene data makes the
// library images) and helpers that write packages and library rows.
#pragma once

#include "CoreMinimal.h"
#include "Engine/World.h"
#include "HAL/FileManager.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/CommandLine.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Package/VRPackageMetaData.h"
#include "Rest/VornicRestAPI.h"
#include "System/VornicViewerGameState.h"
#include "Tests/GameThreadPump.h"
#include "Tools/VornicResourcesUtils.h"
#include "VornicZipInside.h"
#include "WebServiceStandIn.h"
#include "../Portal/PortalTestWorld.h"

#include <memory>
#include <string>

namespace VornicContentTests
{
	// The constructor brings up a started game instance that talks to Web, and the destructor
	// takes it down again. Tests script answers on Web, start work through the managers and then
	// call PumpQueue, because callbacks arrive only while the queues are pumped.
	class FContentWorld
	{
	public:
		FContentWorld()
		{
			// The address is set before the game instance starts, so that requests made during the
			// start already reach Web.
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Web.Origin().c_str()));
			// Clears the process command line, so the arguments of the test program don't steer
			// the start of the game instance.
			FCommandLine::Set(TEXT(""));
			GameInstance()->StartGameInstance();
			World.Get().Tick();
			UWorld* Current = World.Get().GetWorld();
			// The cast gives null both for no game state and for one of another class; either way
			// a viewer game state takes its place.
			if (Current && Cast<AVornicViewerGameState>(Current->GetGameState()) == nullptr)
			{
				Current->SetGameState(Current->SpawnActor<AVornicViewerGameState>());
			}
			// A new GUID per instance keeps two worlds from seeing each other's files.
			Scratch = FPaths::Combine(FString(UTF8_TO_TCHAR(VornicPortalTests::PrivateRoot().c_str())), TEXT("content-scratch"),
				FGuid::NewGuid().ToString(EGuidFormats::Digits));
			IFileManager::Get().MakeDirectory(*Scratch, true);
		}
		~FContentWorld()
		{
			// The setting is static and outlives this world, so a value set by one test would
			// otherwise carry over to the next.
			UVornicContentManager::SetFreeSpaceForTesting(-1);
			IFileManager::Get().DeleteDirectory(*Scratch, false, true);
			World.Reset();
		}

		UVornicGameInstance* GameInstance() const { return World.GetGameInstance(); }
		UVornicContentManager* Content() const { return GameInstance()->GetContentManager(); }
		UVornicUIManager* UI() const { return GameInstance()->GetUIManager(); }
		FVornicDatabaseManager* Database() const { return FVornicDatabaseManager::Get(); }
		// The queue's game-thread half and the game-thread queue, where the web service answers the
		// library tasks.
		bool PumpQueue(const std::function<bool()>& Done, double Seconds = 20.0)
		{
			// The game-thread queue is drained before each check of Done, so a callback run by
			// this drain is seen in the same round.
			return World.PumpQueue([&Done] {
				FGameThreadQueue::Drain();
				return Done();
			}, Seconds);
		}

		// A library row of the given type and status bits.
		TSharedPtr<FVRPackageMetaData> AddRow(const FString& Guid, int32 Type, int32 Status, EModelCategory Category = EModelCategory::eUSER,
			const FString& ImageId = FString(), bool bShowMain = true)
		{
			TSharedPtr<FVRPackageMetaData> Row = MakeShared<FVRPackageMetaData>();
			Row->Guid = Guid;
			Row->Title = Guid;
			Row->ModelType = Type;
			Row->Status = Status;
			Row->Category = Category;
			Row->ImageID = ImageId;
			Row->bShowMain = bShowMain;
			// The database gets the same shared object that the caller gets back.
			Database()->AddVRItem(Row, false);
			return Row;
		}

		bool HasRow(const FString& Guid) const
		{
			TSharedPtr<FVRPackageMetaData> Row;
			return Database()->GetVRPackage(Guid, Row, EModelCategory::eNONE, FString());
		}

		// A package metadata text with the given image resource (GUID, type and link).
		static FString PackageJson(const FString& Guid, const FString& ImageId, const FString& ImageType, const FString& ImageLink,
			const FString& Extra = FString())
		{
			// ImageId fills both the package's ImageID and the GUID of the first resource, which
			// ties the two together. Values go in unescaped, so quotes or backslashes in them
			// would break the JSON. Extra lands right behind the second resource, so it must begin
			// with a comma, as in ,{"GUID":"x"}.
			return FString::Printf(TEXT("{\"Package\":{\"GUID\":\"%s\",\"Title\":\"Pump house\",\"ImageID\":\"%s\",\"_Date\":\"25/12/2023\",")
								   TEXT("\"Tags\":[\"a\",\"b\"],\"Publisher\":\"P\"},\"Resources\":[{\"GUID\":\"%s\",\"Link\":\"%s\",\"Type\":\"%s\",")
								   TEXT("\"Version\":\"1\"},{\"GUID\":\"%s\",\"Link\":\"scene.vrsim\",\"Type\":\"vrsim\",\"Version\":\"160005\"}%s]}"),
				*Guid, *ImageId, *ImageId, *ImageLink, *ImageType, *Guid, *Extra);
		}

		// A package archive in the scratch folder of the given entries (name -> file).
		FString MakePackage(const FString& Name, const TArray<TPair<FString, FString>>& Entries)
		{
			TArray<FVornicZipSource> Sources;
			for (const TPair<FString, FString>& Entry : Entries)
			{
				FVornicZipSource Source;
				Source.EntryName = Entry.Key;
				Source.FilePath = Entry.Value;
				Sources.Add(Source);
			}
			// The slash binds tighter than the plus: the name "a" gives a.vrpackage inside
			// Scratch.
			const FString Path = Scratch / Name + TEXT(".vrpackage");
			FVornicZipInside::CreateZip(Sources, Path);
			return Path;
		}

		FString WriteText(const FString& Name, const FString& Text)
		{
			const FString Path = Scratch / Name;
			// Forced because the default encoding switches to UTF-16 once the text holds non-ANSI
			// characters.
			FFileHelper::SaveStringToFile(Text, *Path, FFileHelper::EEncodingOptions::ForceUTF8WithoutBOM);
			return Path;
		}

		FString WriteImage(const FString& Name, int32 Width, int32 Height)
		{
			TArray<FColor> Pixels;
			Pixels.Init(FColor(200, 40, 40, 255), Width * Height);
			const FString Path = Scratch / Name;
			AVornicResourcesUtils::SaveImagePixels(Path, Pixels, Width, Height);
			return Path;
		}

		int Count(const std::string& Method, const std::string& PathStart) const
		{
			int N = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				// rfind from position 0 matches only at the start, so "/api" counts "/api/x?y=1"
				// but not "/v2/api". The count covers all requests Web has recorded.
				N += Request.Method == Method && Request.Target.rfind(PathStart, 0) == 0 ? 1 : 0;
			}
			return N;
		}

		// Declared before World, so it is built first and destroyed last.
		VornicTest::FWebServiceStandIn Web;
		VornicPortalTests::FPortalWorld World;
		FString Scratch;
	};
}
