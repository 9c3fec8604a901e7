// A placement of a scene light: a node that shows a shared light record through its own engine light
// component, made from the record's template and following the node's transform. A client that joins
// after the light was changed asks the server for the light's JSON form and applies it on loading.
#pragma once

#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Templates/SharedPointer.h"
#include "VornicLightSourceNode.generated.h"

class FJsonObject;
class FVornicLight;
class ULightComponent;

UCLASS()
class VORNICRIZIZIRI_API AVornicLightSourceNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	int32 GetEntityType() const override { return 3; }
	FString GetNodeTypeInfo() const override { return TEXT("SceneNode/Light"); }
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	// A client's copy whose light was changed asks the server for the light's current settings.
	void PostNetInit() override;
	// With a changed light and a received JSON form, the record's template is rebuilt from it.
	void FinalizeLoad() override;
	AVornicTransformNode* CreateNodeType() override;
	// The copy shows the same record.
	AVornicTransformNode* CopyNode(bool bCopyActions) override;
	void LoadNodeCopyFrom(AVornicTransformNode* Source) override;

	// Leaves the record it shows (if any) and shows Record; marks the light changed.
	void SetLight(const TSharedPtr<FVornicLight>& Record);
	TSharedPtr<FVornicLight> GetLightRecord() const { return LightRecord; }
	// Replaces the node's own light component (the old one is destroyed); a component from elsewhere
	// moves into the node, registered, attached and as visible as the node is to the viewer.
	void SetNativeLight(ULightComponent* Component);
	void SetChanged(bool bInChanged) { bChanged = bInChanged; }
	bool IsChanged() const { return bChanged; }

	// The engine light the node shines with (null until a record gives it one).
	UPROPERTY()
	ULightComponent* LightComponent = nullptr;
	// The light's JSON form as the server last sent it to this machine.
	TSharedPtr<FJsonObject> LightJson;

private:
	TSharedPtr<FVornicLight> LightRecord;
	// The light differs from the document (sent once to joining clients).
	UPROPERTY(Replicated)
	bool bChanged = false;
};
