#include "GUI/SceneUI/VornicSceneStateListerGUIActor.h"

#include "Components/WidgetComponent.h"
#include "SceneNodes/VornicTransformNode.h"

void UVornicSceneStateListerWidget::FixWidget()
{
	++NumFixes;
	ShownNames.Reset();
	for (int32 i = FMath::Max(0, OldStartIndex); i <= OldEndIndex && i < SceneStatesNames.Num(); ++i)
	{
		ShownNames.Add(SceneStatesNames[i]);
	}
}

AVornicSceneStateListerGUIActor::AVornicSceneStateListerGUIActor()
{
	bReplicates = false;
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot")));
	GetRootComponent()->SetMobility(EComponentMobility::Movable);
	SceneStateListerWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("SceneStateListerWidgetComponent"));
	SceneStateListerWidgetComponent->SetupAttachment(GetRootComponent());
	SceneStateListerWidgetComponent->SetMobility(EComponentMobility::Movable);
	SceneStateListerWidget = CreateDefaultSubobject<UVornicSceneStateListerWidget>(TEXT("SceneStateListerWidget"));
}

void AVornicSceneStateListerGUIActor::ShowSceneStateLister(bool bShow)
{
	bShown = bShow;
	if (bShow && SceneStateListerWidget)
	{
		SceneStateListerWidget->NativeConstruct();
	}
	if (SceneStateListerWidgetComponent)
	{
		SceneStateListerWidgetComponent->SetVisibility(bShow, true);
	}
}
