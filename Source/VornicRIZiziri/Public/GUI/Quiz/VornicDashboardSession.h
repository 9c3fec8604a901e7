// The training dashboard's run of one scene: opened at scene start, closed at end of play.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "UObject/Object.h"
#include "VornicDashboardSession.generated.h"

class AVornicViewerGameState;

UCLASS()
class VORNICRIZIZIRI_API UVornicDashboardSession : public UObject
{
	GENERATED_BODY()

public:
	void Initialize(AVornicViewerGameState* InGameState);
	void OnSceneStarted();
	// Ends the run; when the program quits, pending requests are flushed first.
	void Close(bool bQuitting);

	bool IsRunOpen() const { return bRunOpen; }
	AVornicViewerGameState* GetGameState() const;

private:
	TWeakObjectPtr<AVornicViewerGameState> GameState;
	bool bRunOpen = false;
};
