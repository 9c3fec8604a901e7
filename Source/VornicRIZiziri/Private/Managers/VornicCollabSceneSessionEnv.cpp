// Environment edits of the scene UI's environment tool, sent to the room and run on the others'
// environment tool as their local edits would run.
#include "Managers/VornicCollabSceneSession.h"

#include "Collab/VornicCollab.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/VornicHUD.h"

void UVornicCollabSceneSession::NotifyEnvToggle(FName Key, bool bOn)
{
	if (!CanSendNotice())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("toggle"));
	Ev->SetStringField(TEXT("key"), Key.ToString());
	Ev->SetNumberField(TEXT("v"), bOn ? 1 : 0);
	SendEv(TEXT("env"), Ev);
}

void UVornicCollabSceneSession::NotifyEnvValue(FName Key, float Value)
{
	if (!CanSendNotice())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("value"));
	Ev->SetStringField(TEXT("key"), Key.ToString());
	Ev->SetNumberField(TEXT("v"), Value);
	SendEv(TEXT("env"), Ev);
}

void UVornicCollabSceneSession::NotifyEnvBackground(int32 Chip)
{
	if (!CanSendNotice())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("bg"));
	Ev->SetNumberField(TEXT("v"), Chip);
	SendEv(TEXT("env"), Ev);
}

void UVornicCollabSceneSession::NotifyEnvColor(FName Key, const FLinearColor& Color)
{
	if (!CanSendNotice())
	{
		return;
	}
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("op"), TEXT("color"));
	Ev->SetStringField(TEXT("key"), Key.ToString());
	const TSharedRef<FJsonObject> Rgb = MakeShared<FJsonObject>();
	Rgb->SetNumberField(TEXT("r"), Color.R);
	Rgb->SetNumberField(TEXT("g"), Color.G);
	Rgb->SetNumberField(TEXT("b"), Color.B);
	Ev->SetObjectField(TEXT("v"), Rgb);
	SendEv(TEXT("env"), Ev);
}

void UVornicCollabSceneSession::ApplyEnvEdit(const TSharedRef<FJsonObject>& Ev)
{
	UWorld* World = GetWorld();
	APlayerController* Player = World ? World->GetFirstPlayerController() : nullptr;
	AVornicHUD* Hud = Player ? Cast<AVornicHUD>(Player->GetHUD()) : nullptr;
	UVornicSceneUIController* Shell = Hud ? Hud->SceneUIController : nullptr;
	UVornicSceneUIEnvironmentController* Environment = Shell ? Shell->EnvironmentController : nullptr;
	if (!Environment)
	{
		return;
	}
	const FString Op = VornicCollab::JsonString(Ev, TEXT("op"), FString());
	const FName Key(*VornicCollab::JsonString(Ev, TEXT("key"), FString()));
	if (Op == TEXT("toggle"))
	{
		Environment->HandleEnvToggle(Key, VornicCollab::JsonNumber(Ev, TEXT("v"), 0.0) != 0.0);
	}
	else if (Op == TEXT("value"))
	{
		const double Value = VornicCollab::JsonNumber(Ev, TEXT("v"), 0.0);
		if (FMath::IsFinite(Value))
		{
			Environment->HandleEnvValue(Key, float(FMath::Clamp(Value, -1.0e6, 1.0e6)));
		}
	}
	else if (Op == TEXT("bg"))
	{
		Environment->HandleEnvBackgroundType(int32(FMath::Clamp(VornicCollab::JsonNumber(Ev, TEXT("v"), 0.0), -1.0, 3.0)));
	}
	else if (Op == TEXT("color"))
	{
		const TSharedPtr<FJsonObject>* Rgb = nullptr;
		if (Ev->TryGetObjectField(TEXT("v"), Rgb) && Rgb && Rgb->IsValid())
		{
			const TSharedRef<FJsonObject> V = Rgb->ToSharedRef();
			Environment->ApplyRemoteColor(Key, FLinearColor(float(VornicCollab::JsonNumber(V, TEXT("r"), 0.0)), float(VornicCollab::JsonNumber(V, TEXT("g"), 0.0)),
				float(VornicCollab::JsonNumber(V, TEXT("b"), 0.0)), 1.f));
		}
	}
}
