// A portal page holding one long vertical list of tall buttons, counting the clicks they take.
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
	void BuildLayout() override
	{
		List = NewScrollBox(Orient_Vertical);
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
