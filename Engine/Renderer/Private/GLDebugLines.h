// Draws a world's debug lines (DrawDebugHelpers) into the scene target of a view: one-pixel lines
// in their own colours, tested against the depth of the surfaces drawn before them.
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"
#include "GLShaders.h"
#include "Math/Matrix.h"

struct FBatchedLine;

class FGLDebugLines
{
public:
	FGLDebugLines() = default;
	// Deletes the buffers; the context that made them must be current.
	~FGLDebugLines();
	FGLDebugLines(const FGLDebugLines&) = delete;
	FGLDebugLines& operator=(const FGLDebugLines&) = delete;

	// Draws the lines with the view's world-to-clip matrix into the bound framebuffer (depth test
	// as the scene's surfaces: reversed depth). False (logged once) when the program does not build.
	bool Draw(const TArray<FBatchedLine>& Lines, const FMatrix& ViewProjection);

private:
	bool Initialise();

	FGLProgram Program;
	GLuint VertexArray = 0;
	GLuint Buffer = 0;
	bool bTried = false;
	bool bReady = false;
	TArray<float> Vertices;
};
