// The parameters of a view that passes bind as "View" (SHADER_PARAMETER_STRUCT_REF): its matrices,
// origin and sizes. Shaders declare them with #include "/Engine/Public/View.glsl".
#pragma once

#include "CoreMinimal.h"
#include "ShaderParameterMacros.h"

class FSceneView;

BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(FViewUniformShaderParameters, ENGINE_API)
	SHADER_PARAMETER(FMatrix44f, TranslatedWorldToClip)
	SHADER_PARAMETER(FMatrix44f, TranslatedWorldToView)
	SHADER_PARAMETER(FMatrix44f, ViewToTranslatedWorld)
	SHADER_PARAMETER(FMatrix44f, ViewToClip)
	SHADER_PARAMETER(FMatrix44f, ClipToView)
	SHADER_PARAMETER(FMatrix44f, ClipToTranslatedWorld)
	SHADER_PARAMETER(FVector3f, PreViewTranslation)
	SHADER_PARAMETER(FVector3f, WorldCameraOrigin)
	SHADER_PARAMETER(FVector3f, ViewForward)
	// (min x, min y, width, height) of the view rectangle in pixels.
	SHADER_PARAMETER(FVector4f, ViewRectMinAndSize)
	// (width, height, 1 / width, 1 / height) of the view, and of the family's target.
	SHADER_PARAMETER(FVector4f, ViewSizeAndInvSize)
	SHADER_PARAMETER(FVector4f, BufferSizeAndInvSize)
END_GLOBAL_SHADER_PARAMETER_STRUCT()

// The parameters of a view as it is now (its matrices filled by UpdateViewMatrices), over a target
// of that size.
ENGINE_API FViewUniformShaderParameters MakeViewUniformShaderParameters(const FSceneView& View, FIntPoint TargetSize);
