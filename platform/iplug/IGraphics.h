// The framework's editor. The plug-in owns it once attached and deletes it before its own members.
#pragma once

class IGraphics {
 public:
  IGraphics(int width, int height) : m_Width(width), m_Height(height) {}
  virtual ~IGraphics() = default;
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  int Width() const { return m_Width; }
  int Height() const { return m_Height; }

  // A parameter changed outside the editor: bound controls follow without telling the host.
  virtual void SetParameterFromPlug(int /*index*/, double /*normalised*/) {}
  virtual void CloseWindow() {}

 private:
  int m_Width;
  int m_Height;
};
