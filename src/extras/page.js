(function () {
  var table = document.getElementById("profiles");
  var body = table.tBodies[0];
  var heads = table.tHead.rows[0].cells;
  var filter = document.getElementById("flag-filter");
  var shown = document.getElementById("shown");
  var state = {sort: "", flag: ""};
  function value(row, i, numeric) {
    var cell = row.cells[i];
    if (!numeric) return cell.textContent;
    var v = cell.getAttribute("data-v");
    return v === null || v === "" ? null : parseFloat(v);
  }
  function order(row) { return parseInt(row.cells[0].getAttribute("data-v"), 10); }
  function remember() {
    var parts = [];
    if (state.sort) parts.push("sort=" + state.sort);
    if (state.flag) parts.push("flag=" + state.flag);
    if (history.replaceState) history.replaceState(null, "", parts.length ? "#" + parts.join("&") : "#");
  }
  function sortBy(i, descending) {
    var numeric = heads[i].className === "num";
    var rows = Array.prototype.slice.call(body.rows);
    rows.sort(function (a, b) {
      var x = value(a, i, numeric), y = value(b, i, numeric);
      if (x === null || y === null) {
        if (x === y) return order(a) - order(b);
        return x === null ? 1 : -1;
      }
      var c = numeric ? (x < y ? -1 : x > y ? 1 : 0)
                      : x.localeCompare(y, undefined, {numeric: true});
      if (c === 0) return order(a) - order(b);
      return descending ? -c : c;
    });
    rows.forEach(function (r) { body.appendChild(r); });
    for (var k = 0; k < heads.length; ++k) {
      heads[k].setAttribute("aria-sort", k === i ? (descending ? "descending" : "ascending") : "none");
    }
    state.sort = heads[i].getAttribute("data-key") + (descending ? "-desc" : "");
  }
  function filterBy(flag) {
    var n = 0;
    Array.prototype.forEach.call(body.rows, function (tr) {
      var flags = (tr.getAttribute("data-flags") || "").split(" ").filter(Boolean);
      var keep = flag === "" || (flag === "any" ? flags.length > 0 : flags.indexOf(flag) >= 0);
      tr.hidden = !keep;
      if (keep) ++n;
    });
    shown.textContent = n + " of " + body.rows.length;
    filter.value = flag;
    state.flag = flag;
  }
  function column(key) {
    for (var k = 0; k < heads.length; ++k) if (heads[k].getAttribute("data-key") === key) return k;
    return -1;
  }
  Array.prototype.forEach.call(heads, function (th, i) {
    th.addEventListener("click", function () {
      sortBy(i, th.getAttribute("aria-sort") === "ascending");
      remember();
    });
  });
  filter.addEventListener("change", function () { filterBy(filter.value); remember(); });
  Array.prototype.forEach.call(body.rows, function (tr) {
    tr.addEventListener("click", function (e) {
      if (e.target.tagName !== "A") window.location.href = tr.querySelector("a").href;
    });
  });
  window.location.hash.replace(/^#/, "").split("&").forEach(function (part) {
    var m = /^sort=([a-z0-9]+)(-desc)?$/.exec(part);
    if (m && column(m[1]) >= 0) sortBy(column(m[1]), !!m[2]);
    var f = /^flag=([a-z-]+)$/.exec(part);
    if (f && filter.querySelector("option[value='" + f[1] + "']")) filterBy(f[1]);
  });
})();
