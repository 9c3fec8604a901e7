#include "Readers/VornicLoadingPawn.h"

#include "Characters/VornicController.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "HAL/PlatformMisc.h"
#include "TimerManager.h"

AVornicLoadingPawn::AVornicLoadingPawn()
{
	bReplicates = false;
}

void AVornicLoadingPawn::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(ErrorTimer);
	}
	Super::EndPlay(EndPlayReason);
}

void AVornicLoadingPawn::Standalone_RequestAuth()
{
	bAuthorising = true;
	StatusText = TEXT("AuthenticatingLesson");
	Progress = 1.0f;
}

bool AVornicLoadingPawn::IsErrorCountdownRunning() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(ErrorTimer);
}

void AVornicLoadingPawn::ShowLMSError(EVornicLMSError Error, FString Message)
{
	ReportedError = Error;
	ReportedErrorText = Message.IsEmpty() ? FString(TEXT("NetworkError")) : MoveTemp(Message);
	const AVornicController* Controller = Cast<AVornicController>(GetController());
	UWorld* World = GetWorld();
	if (!Controller || !Controller->IsVRMode() || !World)
	{
		return;
	}
	if (Error == EVornicLMSError::e_xAPI_ERROR)
	{
		ReportedErrorText += TEXT("\n The application will be closes  in 10 sec. ");
		World->GetTimerManager().SetTimer(ErrorTimer, this, &AVornicLoadingPawn::OnxAPIErrorEnded, 10.0f, false);
	}
	else if (Error == EVornicLMSError::e_VR_ERROR)
	{
		ReportedErrorText += TEXT(" \n WILL BE BACK TO MODELS MENU IN 10 SEC. ");
		World->GetTimerManager().SetTimer(ErrorTimer, this, &AVornicLoadingPawn::OnVRErrorEnded, 10.0f, false);
	}
}

void AVornicLoadingPawn::OnxAPIErrorEnded()
{
	FPlatformMisc::RequestExit(false, TEXT("AVornicLoadingPawn::OnxAPIErrorEnded"));
}

void AVornicLoadingPawn::OnVRErrorEnded()
{
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		GameInstance->ReturnToMainMenu();
	}
}
