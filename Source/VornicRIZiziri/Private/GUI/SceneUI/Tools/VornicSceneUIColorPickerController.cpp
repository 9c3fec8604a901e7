#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"

#include "Engine/World.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "Managers/VornicCollabSceneSession.h"
#include "System/VornicViewerGameState.h"

void UVornicSceneUIColorPickerController::BindRoot(UVornicSceneUIRootBase* Root)
{
	if (Root && Root->EnvironmentPanel)
	{
		Root->EnvironmentPanel->OnEnvColor.AddUObject(this, &UVornicSceneUIColorPickerController::HandleEnvColor);
	}
}

void UVornicSceneUIColorPickerController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	if (Root && Root->EnvironmentPanel)
	{
		Root->EnvironmentPanel->OnEnvColor.RemoveAll(this);
	}
}

void UVornicSceneUIColorPickerController::HandleEnvColor(FName Key, FLinearColor Color)
{
	UVornicSceneUIEnvironmentController* Environment = Owner ? Owner->EnvironmentController : nullptr;
	AVornicViewerGameState* State = Environment ? Environment->GetGameState() : nullptr;
	if (!State || Environment->bRefreshing)
	{
		return;
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(State))
	{
		Session->NotifyEnvColor(Key, Color);
	}
	FVornicRenderInfo Info = Environment->EditBase();
	if (Key == FName(TEXT("Env.HDRColor")))
	{
		Info.EnvironmentColor = Color;
	}
	else if (Key == FName(TEXT("Env.FogColor")))
	{
		Info.FogColor = Color;
	}
	else if (Key == FName(TEXT("Env.BackgroundColor")))
	{
		(Info.BackplateType == 1 ? Info.SphericalColor : Info.BackgroundColor) = Color;
	}
	else
	{
		return;
	}
	Environment->ApplyRenderInfo(Info);
}
