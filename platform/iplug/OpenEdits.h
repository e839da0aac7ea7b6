// The host edits the editor has begun and not yet ended, each parameter with how many of its
// edits are open. The host hears one begin when a parameter's first edit opens and one end when
// its last one closes: an edit nested in another (a wheel turn during a drag) reaches it as one,
// an end with no edit open reaches it not at all, and ending them all ends each exactly once.
#pragma once

#include <vector>

class OpenEdits {
 public:
  // True when this opens the parameter's edit, so the host is to hear a begin.
  bool Begin(int paramIdx);
  // True when this closes the parameter's last open edit, so the host is to hear an end.
  bool End(int paramIdx);
  // Every parameter with an edit open, in the order their edits began; none is open after.
  std::vector<int> TakeAll();
  bool IsOpen(int paramIdx) const;
  bool IsEmpty() const { return m_Open.empty(); }

 private:
  struct Edit {
    int ParamIdx;
    int Depth;  // edits begun and not ended
  };
  std::vector<Edit> m_Open;
};
