// The environment tool of the scene UI shell: turns the environment panel's "Env." controls into
// changes of the scene's render settings, sent through the player's RPC relay at most every 0.1 s
// and told to the collaboration room, and fills the panel from the render settings once applied.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "Settings/VornicRenderInfo.h"
#include "VornicSceneUIEnvironmentController.generated.h"

class AVornicViewerGameState;
class UVornicGlobalRpcCaller;
class UVornicSceneUIEnvironmentPanel;
class UVornicSceneUIRootBase;
class UWorld;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIEnvironmentController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;
	void Shutdown() override;

	void HandleEnvToggle(FName Key, bool bOn);
	void HandleEnvValue(FName Key, float Value);
	void HandleEnvBackgroundType(int32 Chip);
	// A colour received from the room goes through the colour picker, as a picked colour would.
	void ApplyRemoteColor(FName Key, const FLinearColor& Color);
	// Stores an edited render info and sends it, at most one send every 0.1 s.
	void ApplyRenderInfo(FVornicRenderInfo& Info);
	void SendPendingRenderInfo();
	void RefreshEnvironment();
	// The panel was opened: it shows the scene's current settings.
	void RefreshOpenedPanel() override { RefreshEnvironment(); }
	// The render info the next edit builds on: the pending edit, else the last one sent until its
	// apply comes back, else the scene's.
	FVornicRenderInfo EditBase() const;

	UFUNCTION()
	void HandleRenderInfoApplied(AVornicViewerGameState* GameState, const FVornicRenderInfo& Info);

	// The fog density of a slider position (its lower half 0..0.1, upper half 0.1..2) and back.
	static double FogDensityOf(float Slider);
	static float FogSliderOf(double Density);

	static constexpr double SendInterval = 0.1;

	bool bRefreshing = false;
	FVornicRenderInfo PendingRenderInfo;
	bool bHasPendingRenderInfo = false;
	// The last info sent, until the scene reports it applied.
	FVornicRenderInfo SentRenderInfo;
	bool bAwaitingApply = false;
	// Sends not yet answered by an apply: an apply of an older send leaves the newer one awaited.
	int32 SendsInFlight = 0;
	double LastSendTime = -1000.0;
	FTimerHandle SendTimer;

	AVornicViewerGameState* GetGameState() const;
	UVornicSceneUIEnvironmentPanel* GetPanel() const;
	UVornicGlobalRpcCaller* GetRpcCaller() const;
	UWorld* GetWorldSafe() const;
};
