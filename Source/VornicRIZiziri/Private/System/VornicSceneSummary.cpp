/*
 * Watches a scene open from a core ticker and reports how that went through the log and the
 * process's exit status. StartIfAsked picks one of two modes: a summary run, which prints the
 * counts and exits, or a quiet watcher, which exits only if the scene fails to open. Each tick
 * asks GetOpening for the state and, once that is settled, stops ticking. The object must be kept
 * alive while it waits, since destroying it removes the ticker and ends a pending summary with
 * status 1.
 */
#include "System/VornicSceneSummary.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicGeometry.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTime.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Misc/Parse.h"
#include "Misc/Paths.h"
#include "Readers/VornicLoadingPawn.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneRendering.h"
#include "System/VornicRIZiziriTypes.h"
#include "System/VornicViewerGameState.h"

#include <cstdio>
#include "Misc/CommandLineOptions.h"

// The command-line options read here (listed for --help and the unknown-option check).
static const FCommandLineOptions::FRegistration GSceneSummaryOptions(TEXT("Scene"), 10,
	{
		{TEXT("SceneSummary"), nullptr, TEXT("print the scene's counts once it has started and exit (status 1 when it does not open)")},
		{TEXT("SceneSummaryTimeout"), TEXT("<seconds>"), TEXT("how long -SceneSummary waits for the scene (300)")},
	});

DEFINE_LOG_CATEGORY_STATIC(LogVornicSceneSummary, Log, All);

namespace
{
	// The texture slots of the viewer's materials.
	const TCHAR* const TextureSlots[] = {TEXT("DiffuseTexture"), TEXT("BumpTexture"), TEXT("NormalTexture"), TEXT("OpacityTexture"),
		TEXT("RoughnessTexture"), TEXT("MetallicTexture"), TEXT("EmissiveTexture")};

	// An actor being destroyed can still be a valid object, so both tests are needed.
	bool IsLive(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }
}

// A mesh counts as a node too, and as one mesh however many sections it has. Sections of 36 and 12
// indices add 1 node, 1 mesh and 12 + 4 = 16 triangles. A null world gives the default counts.
FVornicSceneCounts FVornicSceneSummary::Count(UWorld* World)
{
	FVornicSceneCounts Counts;
	if (!World)
	{
		return Counts;
	}
	for (TActorIterator<AVornicTransformNode> It(World); It; ++It)
	{
		if (!IsLive(*It))
		{
			continue;
		}
		++Counts.Nodes;
		const AVornic3DObjectNode* Mesh = Cast<AVornic3DObjectNode>(*It);
		if (!Mesh)
		{
			continue;
		}
		bool bHasGeometry = false;
		for (int32 Section = 0; Section < Mesh->GetNumGeometries(); ++Section)
		{
			const TSharedPtr<FVornicGeometry> Geometry = Mesh->GetGeometry(Section);
			if (Geometry && Geometry->IndexTable)
			{
				bHasGeometry = true;
				Counts.Triangles += int64(Geometry->IndexTable->GetNumIndices() / 3);
			}
		}
		Counts.Meshes += bHasGeometry ? 1 : 0;
	}
	// A set, so a texture shared by several materials or slots counts once.
	TSet<const UTexture*> Textures;
	for (TActorIterator<AVornicMaterial> It(World); It; ++It)
	{
		if (!IsLive(*It))
		{
			continue;
		}
		++Counts.Materials;
		if (const UVornicBasicMaterial* Basic = It->BasicMaterial)
		{
			for (const TCHAR* Slot : TextureSlots)
			{
				if (const UTexture* Texture = Basic->GetTextureOverride(FName(Slot)); IsValid(Texture))
				{
					Textures.Add(Texture);
				}
			}
		}
	}
	Counts.Textures = Textures.Num();
	return Counts;
}

// The labels are padded to eleven characters so that the values line up; a new line should keep
// that width. The scene is shown by file name, without its folder.
TArray<FString> FVornicSceneSummary::Format(const FString& Scene, const FVornicSceneCounts& Counts, double LoadSeconds)
{
	return {
		FString::Printf(TEXT("Scene:     %s"), *FPaths::GetCleanFilename(Scene)),
		FString::Printf(TEXT("Nodes:     %d"), Counts.Nodes),
		FString::Printf(TEXT("Meshes:    %d"), Counts.Meshes),
		FString::Printf(TEXT("Triangles: %lld"), (long long)Counts.Triangles),
		FString::Printf(TEXT("Materials: %d"), Counts.Materials),
		FString::Printf(TEXT("Textures:  %d"), Counts.Textures),
		FString::Printf(TEXT("Load time: %.2f s"), LoadSeconds),
	};
}

// A started scene wins over a failed loading pawn. OutReason is written only for Failed, and a
// missing game state or pawn reads as still opening.
EVornicSceneOpening FVornicSceneSummary::GetOpening(UWorld* World, FString& OutReason)
{
	if (const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr; GameState && GameState->IsSceneStarted())
	{
		return EVornicSceneOpening::Started;
	}
	const AVornicController* Controller = VornicLocalPlayer::GetController<AVornicController>(World);
	const AVornicLoadingPawn* Pawn = Controller ? Controller->GetLoadingPawn() : nullptr;
	if (Pawn && Pawn->HasFailed())
	{
		OutReason = Pawn->GetFailedError();
		return EVornicSceneOpening::Failed;
	}
	return EVornicSceneOpening::Opening;
}

FString FVornicSceneSummary::DidNotOpenLine(const FString& Scene, const FString& Reason)
{
	return FString::Printf(TEXT("The scene %s did not open: %s"), *Scene, *VornicLoadingErrorText(Reason));
}

TSharedPtr<FVornicSceneSummary> FVornicSceneSummary::StartIfAsked(UGameInstance* GameInstance, const FString& CommandLine)
{
	const FLaunchData Launch(CommandLine);
	if (!Launch.HasSwitch(TEXT("SceneSummary")))
	{
		// The director camera watches its own scene; a dedicated server has no loading screen.
		const bool bDirector = Launch.NavigationMode == ENavigationMode::eDirectorCamera || Launch.NavigationMode == ENavigationMode::eDirectorCamera360;
		const ISceneRenderer* Renderer = GetSceneRenderer();
		// With a window or a console on stdin, somebody can notice a failed load, so the process
		// is not ended for them.
		const bool bSomeoneSees = (Renderer && Renderer->HasWindow()) || FParse::Param(*CommandLine, TEXT("ConsoleStdin"));
		if (Launch.Scene.IsEmpty() || bDirector || bSomeoneSees || !GameInstance || GameInstance->IsDedicatedServerInstance())
		{
			return nullptr;
		}
		// The time-out of 0 is not used: Tick checks it only in a summary run.
		return MakeShared<FVornicSceneSummary>(GameInstance, FLaunchData::ResolveCommandLineScene(Launch.Scene), 0.0, false);
	}
	double Timeout = 300.0;
	const FString Given = Launch.GetArgValue(TEXT("SceneSummaryTimeout"), FString());
	if (!Given.IsEmpty())
	{
		// Text that is not a number reads as 0 and so becomes 1 second, as do negative values.
		Timeout = FMath::Max(1.0, FCString::Atod(*Given));
	}
	return MakeShared<FVornicSceneSummary>(GameInstance, FLaunchData::ResolveCommandLineScene(Launch.Scene), Timeout);
}

// The clock starts here, so the reported load time runs from construction to the tick that finds
// the scene started.
FVornicSceneSummary::FVornicSceneSummary(UGameInstance* InGameInstance, const FString& InScene, double InTimeoutSeconds, bool bInSummarise)
	: GameInstance(InGameInstance), Scene(InScene), StartSeconds(FPlatformTime::Seconds()), TimeoutSeconds(InTimeoutSeconds), bSummarise(bInSummarise)
{
	// A delay of 0 means every frame. The lambda holds a bare this, so the destructor has to
	// remove the ticker.
	TickHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("SceneSummary"), 0.0f, [this](float DeltaSeconds) { return Tick(DeltaSeconds); });
}

FVornicSceneSummary::~FVornicSceneSummary()
{
	FTSTicker::RemoveTicker(TickHandle);
	if (!bDone && bSummarise)
	{
		// Stopped (a signal, a quit command) before the summary was printed.
		UE_LOG(LogVornicSceneSummary, Error, TEXT("The scene summary was stopped before the scene %s opened"), *Scene);
		// Gives a stopped run a failing status, so that a calling script does not take it for a
		// finished summary.
		FPlatformMisc::RequestExitWithStatus(false, 1, TEXT("FVornicSceneSummary"));
	}
}

// Returning true keeps the ticker and false removes it, so each settled outcome returns false.
bool FVornicSceneSummary::Tick(float /*DeltaSeconds*/)
{
	if (bDone)
	{
		return false;
	}
	const double Elapsed = FPlatformTime::Seconds() - StartSeconds;
	UGameInstance* Instance = GameInstance.Get();
	UWorld* World = Instance ? Instance->GetWorld() : nullptr;
	// Tested before the scene's state, so a missing scene fails on the first tick and does not
	// wait for the time-out.
	if (Scene.IsEmpty())
	{
		UE_LOG(LogVornicSceneSummary, Error, TEXT("No scene to summarise: give -scene=<file>"));
		Finish(1);
		return false;
	}
	FString Reason;
	const EVornicSceneOpening Opening = GetOpening(World, Reason);
	// The watcher's work is over and the viewer runs on, so no exit is requested.
	if (Opening == EVornicSceneOpening::Started && !bSummarise)
	{
		bDone = true;
		return false;
	}
	if (Opening == EVornicSceneOpening::Started)
	{
		for (const FString& Line : Format(Scene, Count(World), Elapsed))
		{
			UE_LOG(LogVornicSceneSummary, Display, TEXT("%s"), *Line);
			std::printf("%s\n", TCHAR_TO_UTF8(*Line));
		}
		// Redirected output is usually buffered, so it is flushed before the exit is requested.
		std::fflush(stdout);
		Finish(0);
		return false;
	}
	if (Opening == EVornicSceneOpening::Failed)
	{
		UE_LOG(LogVornicSceneSummary, Error, TEXT("%s"), *DidNotOpenLine(Scene, Reason));
		Finish(1);
		return false;
	}
	// Tested last, so a scene found started at 300.4 s still counts as opened with a limit of 300.
	// The watcher has no limit.
	if (bSummarise && Elapsed > TimeoutSeconds)
	{
		UE_LOG(LogVornicSceneSummary, Error, TEXT("The scene %s did not open within %.0f s"), *Scene, TimeoutSeconds);
		Finish(1);
		return false;
	}
	return true;
}

void FVornicSceneSummary::Finish(uint8 Status)
{
	// Set first, so that the destructor does not take the exit for an interrupted summary and
	// replace Status with 1.
	bDone = true;
	FPlatformMisc::RequestExitWithStatus(false, Status, TEXT("FVornicSceneSummary"));
}
