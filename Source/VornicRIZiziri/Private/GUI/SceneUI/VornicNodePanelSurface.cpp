/*
 * Builds the widget component that a panel actor uses as its root and loads the page class drawn
 * on it, keeping the class in a variable that the caller owns.
 */
#include "VornicNodePanelSurface.h"

#include "Components/WidgetComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

namespace VornicNodePanelSurface
{
	UWidgetComponent* MakeRootSurface(AActor& Panel, const TCHAR* Name, UClass* PageClass)
	{
		// CreateDefaultSubobject works only while the actor is being constructed, so this has to
		// be called from its constructor.
		UWidgetComponent* Surface = Panel.CreateDefaultSubobject<UWidgetComponent>(Name);
		Panel.SetRootComponent(Surface);
		Surface->SetMobility(EComponentMobility::Movable);
		Surface->SetRelativeLocation(FVector::ZeroVector);
		Surface->SetRelativeScale3D(FVector(0.1));
		Surface->SetTwoSided(true);
		Surface->SetVisibility(false);
		Surface->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		Surface->SetWidgetClass(PageClass);
		return Surface;
	}

	UClass* FindPageClass(UClass*& Found, const TCHAR* Path, UClass* PageBase)
	{
		if (!Found)
		{
			Found = StaticLoadClass(PageBase, nullptr, Path, nullptr, LOAD_NoWarn);
		}
		return Found;
	}
}
