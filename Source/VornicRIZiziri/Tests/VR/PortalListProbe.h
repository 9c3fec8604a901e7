// A portal page holding one long vertical list of tall buttons, counting the clicks they take; the
// plain probe makes its list as a plain widget of its tree (as most portal screens do).
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Button.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "PortalListProbe.generated.h"

UCLASS()
class UPortalListProbe : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	static constexpr int32 RowCount = 30;
	static constexpr float RowHeight = 100.f;

	UFUNCTION()
	void HandleRowClicked() { ++Clicks; }

	UScrollBox* List = nullptr;
	int32 Clicks = 0;

protected:
	virtual UScrollBox* MakeList() { return NewScrollBox(Orient_Vertical); }

	void BuildLayout() override
	{
		List = MakeList();
		if (!List || !WidgetTree)
		{
			return;
		}
		for (int32 Row = 0; Row < RowCount; ++Row)
		{
			USizeBox* Box = NewWidget<USizeBox>();
			UButton* Button = NewWidget<UButton>();
			Box->SetHeightOverride(RowHeight);
			Box->AddChild(Button);
			Button->OnClicked.AddDynamic(this, &UPortalListProbe::HandleRowClicked);
			List->AddChildToScrollBox(Box);
		}
		WidgetTree->RootWidget = List;
	}
};

UCLASS()
class UPortalPlainListProbe : public UPortalListProbe
{
	GENERATED_BODY()

protected:
	UScrollBox* MakeList() override { return NewWidget<UScrollBox>(); }
};
