#pragma once

namespace zorvel {

// Ends any mouse capture and any slider press in progress (a drag of the
// thumb, paging from the channel), without the slider reporting the end as a
// user scroll.
void ReleaseMouseCapture();

}  // namespace zorvel
