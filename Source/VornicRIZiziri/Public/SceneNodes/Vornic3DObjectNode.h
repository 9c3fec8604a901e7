// A scene node that draws meshes with scene materials, one material per mesh section.
#pragma once

#include "CoreMinimal.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Vornic3DObjectNode.generated.h"

class AVornicMaterial;

UCLASS()
class VORNICRIZIZIRI_API AVornic3DObjectNode : public AVornicTransformNode
{
	GENERATED_BODY()

public:
	// The material actor the node uses for that section; null when it has none.
	virtual AVornicMaterial* GetMaterial_Internal(int32 Section, bool bFlag);

	UPROPERTY()
	TArray<AVornicMaterial*> SectionMaterials;
};
