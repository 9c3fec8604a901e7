/*
 * Carries environment edits from the panel to the server and the applied scene state back to the
 * panel. A panel event is turned into a change on a copy of the render info, which ApplyRenderInfo
 * holds as pending and sends no more often than SendInterval allows. When the game state reports
 * an applied info, the whole panel is refreshed from SceneRenderInfo. Until the newest send has
 * been applied, further edits build on the pending or sent copy rather than on the scene. Night
 * mode and lights power skip this path and are sent directly.
 */
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Engine/World.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHUD.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicEnviromentManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"

namespace VornicSceneUIEnvironmentController
{
	// These must match the keys the panel gives its rows. A key that no handler branch knows
	// changes nothing in the render info.
	const FName SunSky(TEXT("Env.SunSky"));
	const FName NightMode(TEXT("Env.NightMode"));
	const FName HDR(TEXT("Env.HDR"));
	const FName Fog(TEXT("Env.Fog"));
	const FName Temperature(TEXT("Env.Temperature"));
	const FName Tint(TEXT("Env.Tint"));
	const FName Elevation(TEXT("Env.Elevation"));
	const FName Horizontal(TEXT("Env.Horizontal"));
	const FName SunStrength(TEXT("Env.SunStrength"));
	const FName SkyStrength(TEXT("Env.SkyStrength"));
	const FName HDRColor(TEXT("Env.HDRColor"));
	const FName HDRBrightness(TEXT("Env.HDRBrightness"));
	const FName FogColor(TEXT("Env.FogColor"));
	const FName FogDensity(TEXT("Env.FogDensity"));
	const FName FogStart(TEXT("Env.FogStart"));
	const FName LightsPower(TEXT("Env.LightsPower"));
	const FName Exposure(TEXT("Env.Exposure"));
	const FName Contrast(TEXT("Env.Contrast"));
	const FName Saturation(TEXT("Env.Saturation"));
	const FName BackgroundColor(TEXT("Env.BackgroundColor"));

	int32 RoundHalfUp(double Value)
	{
		// Halves go up, for negative numbers too: -12.5 becomes -12, where rounding away from zero
		// would give -13.
		return FMath::FloorToInt(Value + 0.5);
	}

	// The fields this tool edits, compared exactly: an applied info that carries all of them as sent
	// is that send's apply.
	bool SameEdits(const FVornicRenderInfo& A, const FVornicRenderInfo& B)
	{
		return A.SolarHorizontalAngle == B.SolarHorizontalAngle && A.SolarElevation == B.SolarElevation && A.SkyStrength == B.SkyStrength
			&& A.SunStrength == B.SunStrength && A.bFogEnabled == B.bFogEnabled && A.FogColor == B.FogColor && A.FogDensity == B.FogDensity
			&& A.FogStartDistance == B.FogStartDistance && A.EnvironmentBrightness == B.EnvironmentBrightness
			&& A.EnvironmentColor == B.EnvironmentColor && A.BackgroundType == B.BackgroundType && A.BackplateType == B.BackplateType
			&& A.BackgroundColor == B.BackgroundColor && A.SphericalColor == B.SphericalColor && A.bNightMode == B.bNightMode
			&& A.bIgnoreNighteMode == B.bIgnoreNighteMode && A.ExposureOffset == B.ExposureOffset && A.Contrast == B.Contrast
			&& A.Saturation == B.Saturation && A.Temperature == B.Temperature && A.Tint == B.Tint;
	}
}

// A state that is being torn down counts as absent, so callers need just a null check.
AVornicViewerGameState* UVornicSceneUIEnvironmentController::GetGameState() const
{
	UWorld* World = GetWorldSafe();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return IsValid(State) && !State->IsActorBeingDestroyed() ? State : nullptr;
}

UVornicSceneUIEnvironmentPanel* UVornicSceneUIEnvironmentController::GetPanel() const
{
	return Owner && Owner->Root ? Cast<UVornicSceneUIEnvironmentPanel>(Owner->Root->EnvironmentPanel) : nullptr;
}

UVornicGlobalRpcCaller* UVornicSceneUIEnvironmentController::GetRpcCaller() const
{
	AVornicHUD* Hud = Owner ? Owner->Hud.Get() : nullptr;
	AVornicController* Player = Hud ? Cast<AVornicController>(Hud->GetOwningPlayerController()) : nullptr;
	return Player ? Player->GetGlobalRpcCaller() : nullptr;
}

UWorld* UVornicSceneUIEnvironmentController::GetWorldSafe() const
{
	AVornicHUD* Hud = Owner ? Owner->Hud.Get() : nullptr;
	return Hud ? Hud->GetWorld() : nullptr;
}

void UVornicSceneUIEnvironmentController::BindRoot(UVornicSceneUIRootBase* Root)
{
	if (UVornicSceneUIEnvironmentPanel* Panel = Root ? Cast<UVornicSceneUIEnvironmentPanel>(Root->EnvironmentPanel) : nullptr)
	{
		Panel->OnEnvToggle.AddUObject(this, &UVornicSceneUIEnvironmentController::HandleEnvToggle);
		Panel->OnEnvValue.AddUObject(this, &UVornicSceneUIEnvironmentController::HandleEnvValue);
		Panel->OnEnvBackgroundType.AddUObject(this, &UVornicSceneUIEnvironmentController::HandleEnvBackgroundType);
	}
	// Drives the refresh after each apply. UnbindRoot leaves this binding in place; Shutdown
	// removes it.
	if (AVornicViewerGameState* State = Owner ? GetGameState() : nullptr)
	{
		State->OnApplyRenderInfo.AddDynamic(this, &UVornicSceneUIEnvironmentController::HandleRenderInfoApplied);
	}
}

void UVornicSceneUIEnvironmentController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (UVornicSceneUIEnvironmentPanel* Panel = Root ? Cast<UVornicSceneUIEnvironmentPanel>(Root->EnvironmentPanel) : nullptr)
	{
		Panel->OnEnvToggle.RemoveAll(this);
		Panel->OnEnvValue.RemoveAll(this);
		Panel->OnEnvBackgroundType.RemoveAll(this);
	}
}

// Relies on Owner and its HUD still being reachable, since both the game state and the world are
// found through them. An edit still waiting for the timer is dropped, not sent.
void UVornicSceneUIEnvironmentController::Shutdown()
{
	if (AVornicViewerGameState* State = GetGameState())
	{
		State->OnApplyRenderInfo.RemoveDynamic(this, &UVornicSceneUIEnvironmentController::HandleRenderInfoApplied);
	}
	if (UWorld* World = GetWorldSafe())
	{
		World->GetTimerManager().ClearTimer(SendTimer);
	}
	bHasPendingRenderInfo = false;
}

// Returns the newest known version of the settings to edit: the unsent one, else the one sent but
// not yet applied, else the scene's. Starting from the scene too early would lose edits: if
// elevation has been sent and sun strength changes before the apply, the scene still holds the old
// elevation and the next send would put it back.
FVornicRenderInfo UVornicSceneUIEnvironmentController::EditBase() const
{
	if (bHasPendingRenderInfo)
	{
		return PendingRenderInfo;
	}
	if (bAwaitingApply)
	{
		return SentRenderInfo;
	}
	AVornicViewerGameState* State = GetGameState();
	return State ? State->SceneRenderInfo : FVornicRenderInfo();
}

// Gives the lower half of the slider to thin fog. 0 to 50 covers densities 0 to 0.1, and 50 to 100
// covers 0.1 to 2: slider 25 gives 0.05 and slider 75 gives 1.05.
double UVornicSceneUIEnvironmentController::FogDensityOf(float Slider)
{
	const double T = Slider / 100.0;
	return T <= 0.5 ? T * 2.0 * 0.1 : (T - 0.5) * 2.0 * 1.9 + 0.1;
}

// Inverse of FogDensityOf, and has to change with it or the slider would jump on refresh. Density
// 1.05 gives 0.95 / 1.9 * 0.5 + 0.5 = 0.75, so slider 75.
float UVornicSceneUIEnvironmentController::FogSliderOf(double Density)
{
	return float((Density <= 0.1 ? Density / 0.1 * 0.5 : (Density - 0.1) / 1.9 * 0.5 + 0.5) * 100.0);
}

void UVornicSceneUIEnvironmentController::HandleEnvToggle(FName Key, bool bOn)
{
	AVornicViewerGameState* State = Owner ? GetGameState() : nullptr;
	// Events raised while RefreshEnvironment writes to the panel are not user edits; sending them
	// would echo the scene back to the server.
	if (!State || bRefreshing)
	{
		return;
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(State))
	{
		Session->NotifyEnvToggle(Key, bOn);
	}
	if (Key == VornicSceneUIEnvironmentController::NightMode)
	{
		// Sent at once by the environment manager; an edit still on its way carries the flag too, so
		// it does not undo the switch when it arrives.
		PendingRenderInfo.bNightMode = bOn;
		// SameEdits compares this flag as well, so the sent copy must carry the switch to be
		// recognised when its apply arrives.
		SentRenderInfo.bNightMode = bOn;
		if (State->EnviromentManagerInstance)
		{
			State->EnviromentManagerInstance->SetNightModeState(bOn);
		}
		return;
	}
	FVornicRenderInfo R = EditBase();
	// Both flags are read before R changes, so each branch decides from the state before the
	// toggle.
	const bool bHdr = R.IsHDREnabled();
	const bool bSunOrNight = R.IsSunEnabled() || R.IsNightModeEnabled();
	if (Key == VornicSceneUIEnvironmentController::SunSky)
	{
		R.bIgnoreNighteMode = !bOn;
		// The type combines two switches: 3 is sun with HDR, 1 sun alone, 0 HDR alone and 2
		// neither. Turning the sun off while HDR is on therefore goes from 3 to 0.
		R.BackgroundType = bOn ? (bHdr ? 3 : 1) : (bHdr ? 0 : 2);
	}
	else if (Key == VornicSceneUIEnvironmentController::HDR)
	{
		// Same table seen from the HDR side, with night mode counting as sun.
		R.BackgroundType = bSunOrNight ? (bOn ? 3 : 1) : (bOn ? 0 : 2);
	}
	else if (Key == VornicSceneUIEnvironmentController::Fog)
	{
		R.bFogEnabled = bOn;
	}
	else
	{
		return;
	}
	ApplyRenderInfo(R);
}

void UVornicSceneUIEnvironmentController::HandleEnvValue(FName Key, float Value)
{
	AVornicViewerGameState* State = Owner ? GetGameState() : nullptr;
	if (!State || bRefreshing)
	{
		return;
	}
	// Reported ahead of the throttle, so the session hears each slider step even when several are
	// merged into one send.
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(State))
	{
		Session->NotifyEnvValue(Key, Value);
	}
	if (Key == VornicSceneUIEnvironmentController::LightsPower)
	{
		if (UVornicGlobalRpcCaller* Rpc = GetRpcCaller())
		{
			// Not part of the render info, so it has its own call and no throttle. Slider 50 is
			// factor 1 and slider 100 is factor 2.
			Rpc->Server_SetSceneLightsPowerFactor(Value / 100.f * 2.f);
		}
		return;
	}
	FVornicRenderInfo R = EditBase();
	const float T = Value / 100.f;
	if (Key == VornicSceneUIEnvironmentController::Elevation)
	{
		R.SolarElevation = T * 90.f;
	}
	else if (Key == VornicSceneUIEnvironmentController::Horizontal)
	{
		R.SolarHorizontalAngle = T * 360.f;
	}
	else if (Key == VornicSceneUIEnvironmentController::SunStrength)
	{
		R.SunStrength = T * 10.f;
	}
	else if (Key == VornicSceneUIEnvironmentController::SkyStrength)
	{
		R.SkyStrength = T * 10.f;
		// With HDR on, RefreshEnvironment shows the environment brightness on this slider, so the
		// edit has to reach that field or the slider would spring back.
		if (R.IsHDREnabled())
		{
			R.EnvironmentBrightness = T * 10.f;
		}
	}
	else if (Key == VornicSceneUIEnvironmentController::HDRBrightness)
	{
		R.EnvironmentBrightness = T * 10.f;
	}
	else if (Key == VornicSceneUIEnvironmentController::FogDensity)
	{
		R.FogDensity = FogDensityOf(Value);
	}
	else if (Key == VornicSceneUIEnvironmentController::FogStart)
	{
		R.FogStartDistance = double(T) * 100000.0;
	}
	else if (Key == VornicSceneUIEnvironmentController::Exposure)
	{
		// The middle of the slider is no offset: 50 gives 0, 75 gives 1, and the ends give -2 and
		// 2.
		R.ExposureOffset = (T - 0.5f) * 4.f;
	}
	else if (Key == VornicSceneUIEnvironmentController::Contrast)
	{
		// The panel's contrast and saturation sliders run to 200, so T goes up to 2 here.
		R.Contrast = T;
	}
	else if (Key == VornicSceneUIEnvironmentController::Saturation)
	{
		R.Saturation = T;
	}
	else if (Key == VornicSceneUIEnvironmentController::Temperature)
	{
		R.Temperature = T;
	}
	else if (Key == VornicSceneUIEnvironmentController::Tint)
	{
		// Maps 0 to 100 onto -1 to 1, so slider 75 gives 0.5.
		R.Tint = 2.f * T - 1.f;
	}
	else
	{
		return;
	}
	ApplyRenderInfo(R);
}

void UVornicSceneUIEnvironmentController::HandleEnvBackgroundType(int32 Chip)
{
	AVornicViewerGameState* State = Owner ? GetGameState() : nullptr;
	if (!State || bRefreshing)
	{
		return;
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(State))
	{
		Session->NotifyEnvBackground(Chip);
	}
	FVornicRenderInfo R = EditBase();
	if (Chip == 0)
	{
		R.BackplateType = 2;
	}
	else if (Chip == 1)
	{
		R.BackplateType = 3;
	}
	else
	{
		// Takes the document's own type, capped at 2. The unsigned compare sends negative values
		// to 2 as well, since -1 becomes a very large number.
		R.BackplateType = int32(FMath::Min<uint32>(uint32(State->DocumentRenderInfo.BackplateType), 2u));
	}
	ApplyRenderInfo(R);
}

// Colours have no handler in this class; they go through the colour picker's controller.
void UVornicSceneUIEnvironmentController::ApplyRemoteColor(FName Key, const FLinearColor& Color)
{
	if (UVornicSceneUIColorPickerController* Picker = Owner ? Cast<UVornicSceneUIColorPickerController>(Owner->ColorPickerController) : nullptr)
	{
		Picker->HandleEnvColor(Key, Color);
	}
}

// Stores the edit and sends it at once if the interval has passed. Otherwise one timer is armed
// for the rest of the interval, and edits made meanwhile just replace the pending info, so the
// last one is what goes out. Without a world there is no timer, so it sends directly.
void UVornicSceneUIEnvironmentController::ApplyRenderInfo(FVornicRenderInfo& Info)
{
	PendingRenderInfo = Info;
	bHasPendingRenderInfo = true;
	const double Now = FPlatformTime::Seconds();
	UWorld* World = Owner ? GetWorldSafe() : nullptr;
	if (Now - LastSendTime >= SendInterval || !World)
	{
		SendPendingRenderInfo();
		return;
	}
	FTimerManager& Timers = World->GetTimerManager();
	if (!Timers.IsTimerActive(SendTimer))
	{
		// The lower bound matters because SetTimer with a rate of zero or less clears the timer
		// instead of starting it.
		Timers.SetTimer(SendTimer, this, &UVornicSceneUIEnvironmentController::SendPendingRenderInfo, float(FMath::Max(0.01, LastSendTime - Now + SendInterval)), false);
	}
}

void UVornicSceneUIEnvironmentController::SendPendingRenderInfo()
{
	if (!bHasPendingRenderInfo)
	{
		return;
	}
	bHasPendingRenderInfo = false;
	LastSendTime = FPlatformTime::Seconds();
	if (!Owner)
	{
		return;
	}
	if (UWorld* World = GetWorldSafe())
	{
		// A direct send may overtake an armed timer, which would then have nothing left to send.
		World->GetTimerManager().ClearTimer(SendTimer);
	}
	if (UVornicGlobalRpcCaller* Rpc = GetRpcCaller())
	{
		// Recorded before the call, because on a machine that is itself the server the RPC can run
		// at once and the apply may arrive inside it.
		SentRenderInfo = PendingRenderInfo;
		bAwaitingApply = true;
		++SendsInFlight;
		Rpc->Server_SetRenderInfo(PendingRenderInfo);
	}
}

void UVornicSceneUIEnvironmentController::HandleRenderInfoApplied(AVornicViewerGameState* /*GameState*/, const FVornicRenderInfo& Info)
{
	// With two sends on their way, the first one's apply must not drop the second one's edit: the
	// wait ends with the apply of the newest send, or once every send has had an apply (a copy that
	// replication skipped, or an edit of someone else's in between).
	if (bAwaitingApply && (VornicSceneUIEnvironmentController::SameEdits(Info, SentRenderInfo) || --SendsInFlight <= 0))
	{
		bAwaitingApply = false;
		SendsInFlight = 0;
	}
	RefreshEnvironment();
}

void UVornicSceneUIEnvironmentController::RefreshEnvironment()
{
	AVornicViewerGameState* State = Owner ? GetGameState() : nullptr;
	UVornicSceneUIEnvironmentPanel* Panel = GetPanel();
	if (!State || !Panel || bRefreshing)
	{
		return;
	}
	// Makes the edit handlers ignore whatever the panel raises during the refresh, and blocks a
	// nested refresh. The guard resets the flag on leaving the scope.
	TGuardValue<bool> Guard(bRefreshing, true);
	const FVornicRenderInfo& R = State->SceneRenderInfo;
	const bool bNight = R.IsNightModeEnabled();
	const bool bHdr = R.IsHDREnabled();
	Panel->SetToggleState(VornicSceneUIEnvironmentController::SunSky, R.IsSunEnabled() || bNight);
	Panel->SetToggleState(VornicSceneUIEnvironmentController::NightMode, bNight);
	Panel->SetToggleState(VornicSceneUIEnvironmentController::HDR, bHdr);
	Panel->SetToggleState(VornicSceneUIEnvironmentController::Fog, R.bFogEnabled);
	// From here each slider gets the inverse of its formula in HandleEnvValue, and the two must be
	// changed together. An elevation of 45 degrees gives 50.
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::Elevation, R.SolarElevation / 90.f * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::Horizontal, R.SolarHorizontalAngle / 360.f * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::SunStrength, R.SunStrength / 10.f * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::SkyStrength, (bHdr ? R.EnvironmentBrightness : R.SkyStrength) / 10.f * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::HDRBrightness, R.EnvironmentBrightness / 10.f * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::FogDensity, FogSliderOf(R.FogDensity));
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::FogStart, float(R.FogStartDistance / 100000.0 * 100.0));
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::Exposure, (R.ExposureOffset * 0.25f + 0.5f) * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::Contrast, R.Contrast * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::Saturation, R.Saturation * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::Temperature, R.Temperature * 100.f);
	Panel->SetSliderValue(VornicSceneUIEnvironmentController::Tint, (R.Tint + 1.f) * 50.f);
	// The stored 0 to 1 becomes 1500K to 15000K, so 0.5 reads 8250K. The panel's
	// TrackGradientValue must give the same text for the same slider position.
	Panel->SetSliderValueText(VornicSceneUIEnvironmentController::Temperature, FString::Printf(TEXT("%dK"), VornicSceneUIEnvironmentController::RoundHalfUp(double(R.Temperature) * 13500.0 + 1500.0)));
	Panel->SetSliderValueText(VornicSceneUIEnvironmentController::Tint, FString::Printf(TEXT("%d%%"), VornicSceneUIEnvironmentController::RoundHalfUp(double(R.Tint) * 100.0)));
	if (UVornicViewerSceneManager* Scene = State->GetSceneManager())
	{
		Panel->SetSliderValue(VornicSceneUIEnvironmentController::LightsPower, Scene->SceneLightsPowerFactor * 0.5f * 100.f);
	}
	Panel->SetWheelColor(VornicSceneUIEnvironmentController::HDRColor, R.EnvironmentColor);
	Panel->SetWheelColor(VornicSceneUIEnvironmentController::FogColor, R.FogColor);
	// Backplate type 1 keeps its colour in a separate field.
	Panel->SetWheelColor(VornicSceneUIEnvironmentController::BackgroundColor, R.BackplateType == 1 ? R.SphericalColor : R.BackgroundColor);
	for (const FName& Key : {VornicSceneUIEnvironmentController::Elevation, VornicSceneUIEnvironmentController::Horizontal, VornicSceneUIEnvironmentController::SunStrength, VornicSceneUIEnvironmentController::SkyStrength})
	{
		// Sun and sky can't be adjusted at night, so their sliders are disabled until night mode
		// ends.
		Panel->SetSliderEnabled(Key, !bNight);
	}
	// Reverses the mapping in HandleEnvBackgroundType: 2 is chip 0, 3 is chip 1, and the rest fall
	// to chip 2.
	Panel->SetBackgroundType(R.BackplateType == 3 ? 1 : (R.BackplateType == 2 ? 0 : 2));
}
