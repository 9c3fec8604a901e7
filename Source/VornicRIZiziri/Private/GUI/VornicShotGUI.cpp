/*
 * Plays MainMenuAnimation once, forward at normal speed, whenever the widget is constructed.
 */
#include "GUI/VornicShotGUI.h"

#include "Animation/WidgetAnimation.h"

void UVornicShotGUI::NativeConstruct()
{
	Super::NativeConstruct();
	if (MainMenuAnimation)
	{
		PlayAnimation(MainMenuAnimation, 0.f, 1, EUMGSequencePlayMode::Forward, 1.f);
	}
}
