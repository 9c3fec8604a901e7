// The UI renderer on the scene renderer's OpenGL context: draws a window's element list (boxes,
// rounded boxes, images, glyph runs, lines) into a picture, each element clipped to its clipping
// rectangle, in layer order, blended over the clear colour.
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"
#include "GLShaders.h"
#include "Rendering/SlateRenderer.h"

class FGLDevice;
class FGLResourceCache;
class FSlateDrawElement;

class FGLSlateRenderer : public FSlateRenderer
{
public:
	// Null with a reason when the program does not build.
	static TUniquePtr<FGLSlateRenderer> Create(FGLDevice& InDevice, FGLResourceCache& InResources, FString& OutError);
	~FGLSlateRenderer() override;

	bool CanDraw() const override { return true; }
	bool DrawElementsToPixels(const FSlateWindowElementList& Elements, FIntPoint Size, const FLinearColor& ClearColor, TArray<FLinearColor>& OutPixels) override;
	FString GetDescription() const override { return TEXT("OpenGL"); }

private:
	FGLSlateRenderer(FGLDevice& InDevice, FGLResourceCache& InResources) : Device(InDevice), Resources(InResources) {}
	bool EnsureTarget(FIntPoint Size);
	// The glyph atlas page as a texture, uploaded again when the page changed.
	GLuint GetAtlasTexture(int32 Page);
	void DrawQuad(const FVector2f Corners[4], const FVector2f UVs[4]);
	void DrawElement(const FSlateDrawElement& Element);

	FGLDevice& Device;
	FGLResourceCache& Resources;
	FGLProgram Program;
	GLuint VertexArray = 0;
	GLuint VertexBuffer = 0;
	GLuint Framebuffer = 0;
	GLuint ColorTexture = 0;
	FIntPoint TargetSize = FIntPoint(0, 0);
	struct FAtlasPage
	{
		GLuint Texture = 0;
		uint64 Revision = ~uint64(0);
	};
	TArray<FAtlasPage> AtlasPages;
};
