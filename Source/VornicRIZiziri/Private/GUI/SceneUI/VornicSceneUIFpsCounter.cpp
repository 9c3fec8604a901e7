#include "GUI/SceneUI/VornicSceneUIFpsCounter.h"

#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"

void UVornicSceneUIFpsCounter::BuildLayout()
{
	UVerticalBox* Box = MakeWidget<UVerticalBox>(TEXT("FpsCounterBox"));
	FpsText = MakeWidget<UTextBlock>(TEXT("FpsCounterValue"));
	DetailText = MakeWidget<UTextBlock>(TEXT("FpsCounterDetail"));
	if (!Box || !FpsText || !DetailText)
	{
		return;
	}
	WidgetTree->RootWidget = Box;
	Box->AddChild(FpsText);
	Box->AddChild(DetailText);
}

void UVornicSceneUIFpsCounter::SetFps(int32 Fps)
{
	const int32 Value = FMath::Max(Fps, 0);
	if (Value == ShownFps || !EnsureLayoutBuilt() || !FpsText)
	{
		return;
	}
	ShownFps = Value;
	++TextUpdates;
	FpsText->SetText(FText::FromString(FString::Printf(TEXT("%d FPS"), Value)));
}

void UVornicSceneUIFpsCounter::SetDetail(const FString& Detail)
{
	if (Detail == ShownDetail || !EnsureLayoutBuilt() || !DetailText)
	{
		return;
	}
	ShownDetail = Detail;
	++TextUpdates;
	DetailText->SetText(FText::FromString(Detail));
}

void UVornicSceneUIFpsCounter::SetCorner(EVornicFpsCorner InCorner)
{
	Corner = InCorner;
	const bool bLeft = Corner == EVornicFpsCorner::TopLeft || Corner == EVornicFpsCorner::BottomLeft;
	const bool bBottom = Corner == EVornicFpsCorner::BottomRight || Corner == EVornicFpsCorner::BottomLeft;
	const FVector2D Point(bLeft ? 0.0 : 1.0, bBottom ? 1.0 : 0.0);
	SetAnchorsInViewport(FAnchors(Point.X, Point.Y));
	SetAlignmentInViewport(Point);
}

void UVornicSceneUIFpsCounter::SetAvoidWidgets(const TArray<UWidget*>& Widgets)
{
	AvoidWidgets.Reset();
	for (UWidget* Widget : Widgets)
	{
		AvoidWidgets.Add(Widget);
	}
}
