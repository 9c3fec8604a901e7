// A portal widget that takes drags itself, as a colour wheel does.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "DragBlockingProbe.generated.h"

UCLASS()
class UDragBlockingProbe : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	bool BlocksPanelDrag() const override { return bBlocks; }
	bool bBlocks = true;
};
