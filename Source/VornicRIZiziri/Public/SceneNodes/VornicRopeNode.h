// A rope or hose hanging between two 3D object nodes. A rope is the engine's simulated cable whose
// length is fixed at load from the distance between the two nodes; a hose is a ready-made hose
// actor handed its two end nodes, width, colour and visibility. Rope and end nodes keep their
// visibility together.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "VornicRopeNode.generated.h"

class AVornic3DObjectNode;
class UCableComponent;
class UMaterial;
class UMaterialInstanceDynamic;

// The hose actor. Its behaviour lives in the hose asset; the rope node talks to it through these
// five events, whose native versions keep what they were given.
UCLASS()
class VORNICRIZIZIRI_API AVornicNoLengthRope : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	UFUNCTION(BlueprintNativeEvent)
	void VornicSetStartConnector(AVornicTransformNode* InConnector);
	UFUNCTION(BlueprintNativeEvent)
	void VornicSetEndConnector(AVornicTransformNode* InConnector);
	UFUNCTION(BlueprintNativeEvent)
	void VornicSetMaterial(FLinearColor RopeMaterialInstance);
	UFUNCTION(BlueprintNativeEvent)
	void VornicSetVisibility(bool InbVisible);
	UFUNCTION(BlueprintNativeEvent)
	void VornicSetWidth(float InWidth);

	TWeakObjectPtr<AVornicTransformNode> StartConnector;
	TWeakObjectPtr<AVornicTransformNode> EndConnector;
	FLinearColor HoseColor = FLinearColor::Black;
	bool bHoseVisible = true;
	float HoseWidth = 0.f;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicRopeNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	AVornicRopeNode();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	int32 GetEntityType() const override { return 21; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Rope"); }
	void SetVisibility(bool bVisible, bool bPropagate) override;
	void SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag) override;
	// Resolves the end nodes and builds the cable (hidden) or the hose.
	void FinalizeLoad() override;

	void SetColor(const FLinearColor& InColor);
	void SetWidth(float InWidth);
	void SetStretchFactor(float Factor) { StretchFactor = Factor; }
	// The values the rope was given (the scene document writer reads them back).
	const FLinearColor& GetColor() const { return Color; }
	float GetWidth() const { return Width; }
	float GetStretchFactor() const { return StretchFactor; }
	bool IsHose() const { return bIsHose; }
	const FVornicGUID& GetStartNodeGUID() const { return StartNodeGUID; }
	const FVornicGUID& GetEndNodeGUID() const { return EndNodeGUID; }
	void SetIsHose(bool b) { bIsHose = b; }
	// An invalid key leaves the end as it was.
	void SetStartNode(const FVornicGUID& Guid);
	void SetEndNode(const FVornicGUID& Guid);

	UFUNCTION()
	void OnNodesVisibility(bool bVisible);
	// The rope may show.
	void FinishLoadRope();
	// End nodes query-only and blind to physics bodies; the cable collides.
	void EnableCollision();

	UCableComponent* GetCable() const { return RopeComponenet; }
	AVornic3DObjectNode* GetStartNode() const { return StartNode; }
	AVornic3DObjectNode* GetEndNode() const { return EndNode; }
	AVornicNoLengthRope* GetHose() const { return NoLengthActor; }
	bool IsRopeLoaded() const { return bRopeIsLoaded; }
	float GetCableLength() const { return CableLength; }

	UPROPERTY()
	UCableComponent* RopeComponenet = nullptr;
	UPROPERTY()
	UMaterial* RopeMaterialParent = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* RopeMaterialInstance = nullptr;
	UPROPERTY()
	UClass* NoLengthRopeActor = nullptr;
	UPROPERTY()
	AVornicNoLengthRope* NoLengthActor = nullptr;
	UPROPERTY(Replicated)
	bool bRopeIsLoaded = false;
	UPROPERTY(Replicated)
	float CableLength = 0.f;

private:
	AVornic3DObjectNode* ResolveEnd(const FVornicGUID& Guid) const;
	// Runs F for each end node with this rope's visibility callback unbound, so nothing echoes.
	void ForEachEndQuietly(TFunctionRef<void(AVornic3DObjectNode*)> F);

	FLinearColor Color = FLinearColor(0.f, 0.f, 0.f, 0.f);
	FVornicGUID StartNodeGUID;
	FVornicGUID EndNodeGUID;
	float Width = 0.f;
	float StretchFactor = 0.f;
	bool bIsHose = false;
	UPROPERTY()
	AVornic3DObjectNode* StartNode = nullptr;
	UPROPERTY()
	AVornic3DObjectNode* EndNode = nullptr;
	FTimerHandle CollisionTimer;
	// Set while the rope passes a visibility change on, so that a change coming back is dropped.
	bool bPassingVisibility = false;
};
