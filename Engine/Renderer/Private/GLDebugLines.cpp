#include "GLDebugLines.h"

#include "DrawDebugHelpers.h"

DEFINE_LOG_CATEGORY_STATIC(LogGLDebugLines, Log, All);

namespace
{
	const char* const LineVertex = R"GLSL(#version 450 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;

void main()
{
	vColor = aColor;
	gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)GLSL";

	const char* const LineFragment = R"GLSL(#version 450 core
in vec4 vColor;
layout(location = 0) out vec4 oColor;

void main()
{
	oColor = vColor;
}
)GLSL";

	// Position and colour of a vertex.
	constexpr int32 FloatsPerVertex = 7;
}

FGLDebugLines::~FGLDebugLines()
{
	if (Buffer != 0)
	{
		glDeleteBuffers(1, &Buffer);
	}
	if (VertexArray != 0)
	{
		glDeleteVertexArrays(1, &VertexArray);
	}
}

bool FGLDebugLines::Initialise()
{
	bTried = true;
	FString Error;
	if (!Program.Build(LineVertex, {LineFragment}, Error))
	{
		UE_LOG(LogGLDebugLines, Warning, TEXT("Debug lines are not drawn: %s"), *Error);
		return false;
	}
	glCreateBuffers(1, &Buffer);
	glCreateVertexArrays(1, &VertexArray);
	glVertexArrayVertexBuffer(VertexArray, 0, Buffer, 0, GLsizei(FloatsPerVertex * sizeof(float)));
	glEnableVertexArrayAttrib(VertexArray, 0);
	glVertexArrayAttribFormat(VertexArray, 0, 3, GL_FLOAT, GL_FALSE, 0);
	glVertexArrayAttribBinding(VertexArray, 0, 0);
	glEnableVertexArrayAttrib(VertexArray, 1);
	glVertexArrayAttribFormat(VertexArray, 1, 4, GL_FLOAT, GL_FALSE, GLuint(3 * sizeof(float)));
	glVertexArrayAttribBinding(VertexArray, 1, 0);
	bReady = true;
	return true;
}

bool FGLDebugLines::Draw(const TArray<FBatchedLine>& Lines, const FMatrix& ViewProjection)
{
	if (Lines.IsEmpty())
	{
		return true;
	}
	if (!bTried)
	{
		Initialise();
	}
	if (!bReady)
	{
		return false;
	}
	Vertices.Reset(Lines.Num() * 2 * FloatsPerVertex);
	for (const FBatchedLine& Line : Lines)
	{
		for (const FVector& Point : {Line.Start, Line.End})
		{
			Vertices.Append({float(Point.X), float(Point.Y), float(Point.Z), Line.Color.R, Line.Color.G, Line.Color.B, Line.Color.A});
		}
	}
	glNamedBufferData(Buffer, GLsizeiptr(Vertices.Num() * sizeof(float)), Vertices.GetData(), GL_STREAM_DRAW);
	Program.Use();
	const FMatrix44f Matrix(ViewProjection);
	glUniformMatrix4fv(Program.Uniform("uViewProjection"), 1, GL_FALSE, &Matrix.M[0][0]);
	glBindVertexArray(VertexArray);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_GEQUAL);
	glDepthMask(GL_FALSE);
	glDisable(GL_BLEND);
	glDrawArrays(GL_LINES, 0, GLsizei(Lines.Num() * 2));
	glBindVertexArray(0);
	return true;
}
