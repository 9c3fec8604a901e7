// An in-world panel that shows an HTML page of the document.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicInteractivePanelNode.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicInteractivePanelNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// Builds the panel once the node's data is in.
	void FinalizeLoad() override;
	bool IsPanelBuilt() const { return bPanelBuilt; }

	UPROPERTY()
	FString HTML;
	UPROPERTY()
	FVector2D PanelSize = FVector2D::ZeroVector;

private:
	bool bPanelBuilt = false;
};
