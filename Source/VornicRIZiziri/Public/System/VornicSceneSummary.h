// The one-screen summary of an opened scene: counts of what was built and how long opening took.
// With -SceneSummary on the command line the viewer prints it once the scene has started and exits
// (status 0), or exits with status 1 when loading fails or does not finish in time
// (-SceneSummaryTimeout=<seconds>, 300 by default).
// Without it, a scene given on the command line is still watched when nobody can see the loading
// screen's error or answer it (no window, no console on standard input): a scene that does not open
// then ends the run with its reason and status 1, instead of leaving it idle for ever.
#pragma once

#include "CoreMinimal.h"
#include "Containers/Ticker.h"
#include "UObject/WeakObjectPtr.h"

class UGameInstance;
class UWorld;

// How the opening of the run's scene stands.
enum class EVornicSceneOpening : uint8
{
	Opening,
	Started,
	Failed,
};

struct FVornicSceneCounts
{
	int32 Nodes = 0;
	int32 Meshes = 0;
	int64 Triangles = 0;
	int32 Materials = 0;
	int32 Textures = 0;
};

class VORNICRIZIZIRI_API FVornicSceneSummary
{
public:
	// What the world's scene holds: scene nodes, mesh nodes with geometry, their triangles, material
	// actors and the distinct textures those materials use.
	static FVornicSceneCounts Count(UWorld* World);
	// The summary's lines, e.g. "Nodes: 12".
	static TArray<FString> Format(const FString& Scene, const FVornicSceneCounts& Counts, double LoadSeconds);

	// Whether the world's scene has started, is still opening or failed (with the loading's reason).
	static EVornicSceneOpening GetOpening(UWorld* World, FString& OutReason);
	// The line that reports a scene that did not open: its path and what went wrong, in words.
	static FString DidNotOpenLine(const FString& Scene, const FString& Reason);

	// A watcher when the command line asks for the summary, or names a scene that nobody would see
	// fail; null otherwise.
	static TSharedPtr<FVornicSceneSummary> StartIfAsked(UGameInstance* GameInstance, const FString& CommandLine);

	// bSummarise: print the summary and exit once the scene has started, and give up after
	// TimeoutSeconds; otherwise only a failure ends the run.
	FVornicSceneSummary(UGameInstance* GameInstance, const FString& Scene, double TimeoutSeconds, bool bSummarise = true);
	~FVornicSceneSummary();
	FVornicSceneSummary(const FVornicSceneSummary&) = delete;
	FVornicSceneSummary& operator=(const FVornicSceneSummary&) = delete;

private:
	bool Tick(float DeltaSeconds);
	void Finish(uint8 Status);

	TWeakObjectPtr<UGameInstance> GameInstance;
	FString Scene;
	double StartSeconds = 0.0;
	double TimeoutSeconds = 300.0;
	bool bSummarise = true;
	bool bDone = false;
	FTSTicker::FDelegateHandle TickHandle;
};
