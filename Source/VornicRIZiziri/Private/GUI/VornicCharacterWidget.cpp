#include "GUI/VornicCharacterWidget.h"

#include "Engine/World.h"
#include "System/VornicViewerGameMode.h"

void UVornicCharacterWidget::ShowExitMsgBox()
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	bExitEndsLesson = GameMode && !GameMode->GetLearningGUID().IsEmpty();
	bExitMsgBoxShown = true;
}
